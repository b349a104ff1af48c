/*
 * Builds ready-made submenus out of number fields and converts between those fields and the 16-bit
 * value structs. The position and trimming menus read their fields whenever they are asked for a
 * value. The colour menu instead keeps a copy, which its setters and valueChanged() bring up to
 * date.
 */
#include "QvtkMenus.h"

namespace {

constexpr int kHueMax = 3599;  // tenths of a degree
constexpr int kLevelMax = 1000;
// Within the range of int16_t, so the casts in getValue() lose nothing.
constexpr int kEdgeLimit = 10000;
constexpr int kPositionDecimals = 2;
// Edge order of QvifTrimming: 0 and 3 pair horizontally, 2 and 1 vertically.
constexpr const char* kEdgeCaptions[4] = {"Left", "Top", "Bottom", "Right"};

}  // namespace

QvtkColorMenu::QvtkColorMenu(const char* caption, int kind)
    : QvtkSubmenu(caption),
      hue_("Hue", 0, kHueMax, 1, 1),
      saturation_("Sat", 0, kLevelMax, 1, 1),
      value_("Lum", 0, kLevelMax, 1, 1),
      kind_(kind) {
    // Hue is an angle: 3599 and 0 are neighbours, whereas saturation and value have real ends.
    hue_.setCyclic(true);
    set(&hue_, &saturation_, &value_);
}

void QvtkColorMenu::show(const QvifColorHSV& color) {
    color_ = color;
    hue_.setValue(color.hue);
    saturation_.setValue(color.saturation);
    value_.setValue(color.value);
}

// Unlike show(), this sets the fields' initial values; color_ is set too, so getValue() agrees
// before any edit.
void QvtkColorMenu::setInitialValue(const QvifColorHSV& color, int kind) {
    kind_ = kind;
    hue_.setInitialValue(color.hue);
    saturation_.setInitialValue(color.saturation);
    value_.setInitialValue(color.value);
    color_ = color;
}

void QvtkColorMenu::setValue(const QvifColorHSV& color) { show(color); }

// Rebuilds the whole colour from the three fields, whichever position changed. Until it runs,
// getValue() still gives the colour from before the edit.
void QvtkColorMenu::valueChanged(int) {
    color_.hue = int16_t(hue_.intValue());
    color_.saturation = int16_t(saturation_.intValue());
    color_.value = int16_t(value_.intValue());
}

QvtkPositionMenu::QvtkPositionMenu(const char* caption, int xMin, int xMax, int yMin, int yMax)
    : QvtkSubmenu(caption), x_("X", xMin, xMax, kPositionDecimals, 1), y_("Y", yMin, yMax, kPositionDecimals, 1) {
    set(0, &x_);
    set(1, &y_);
}

void QvtkPositionMenu::setInitialValue(const QvifVector2D& position) {
    x_.setInitialValue(position.x);
    y_.setInitialValue(position.y);
}

void QvtkPositionMenu::setValue(const QvifVector2D& position) {
    x_.setValue(position.x);
    y_.setValue(position.y);
}

QvifVector2D QvtkPositionMenu::getValue() const {
    // The fields hold int, so the limits given to the constructor must fit in int16_t for the
    // value to come back unchanged.
    return {int16_t(x_.intValue()), int16_t(y_.intValue())};
}

QvtkTrimmingMenu::QvtkTrimmingMenu(const char* caption)
    : QvtkSubmenu(caption),
      edges_{{kEdgeCaptions[0], -kEdgeLimit, kEdgeLimit, kPositionDecimals, 1},
             {kEdgeCaptions[1], -kEdgeLimit, kEdgeLimit, kPositionDecimals, 1},
             {kEdgeCaptions[2], -kEdgeLimit, kEdgeLimit, kPositionDecimals, 1},
             {kEdgeCaptions[3], -kEdgeLimit, kEdgeLimit, kPositionDecimals, 1}} {
    set(&edges_[0], &edges_[1], &edges_[2], &edges_[3]);
}

void QvtkTrimmingMenu::setInitialValue(const QvifTrimming& trimming) {
    // Field i edits edge[i], in the order of kEdgeCaptions; the setters and getValue() all rely on
    // this match.
    for (int i = 0; i < 4; ++i) edges_[i].setInitialValue(trimming.edge[i]);
}

void QvtkTrimmingMenu::setValue(const QvifTrimming& trimming) {
    for (int i = 0; i < 4; ++i) edges_[i].setValue(trimming.edge[i]);
}

QvifTrimming QvtkTrimmingMenu::getValue() const {
    QvifTrimming t;
    for (int i = 0; i < 4; ++i) t.edge[i] = int16_t(edges_[i].intValue());
    return t;
}
