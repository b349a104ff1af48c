// Submenus that edit one colour, position or trimming value.
#pragma once

#include "QvtkSubmenu.h"
#include "qvif_values.h"

class QvtkColorMenu : public QvtkSubmenu {
public:
    // kind is kept and passed on unchanged.
    QvtkColorMenu(const char* caption, int kind);
    void setInitialValue(const QvifColorHSV& color, int kind);
    void setValue(const QvifColorHSV& color);
    // The colour as of the last setter or the last run of valueChanged.
    QvifColorHSV getValue() const { return color_; }
    int kind() const { return kind_; }
    // Takes the operator's edit into getValue(); overrides call it first.
    void valueChanged(int pos) override;

private:
    void show(const QvifColorHSV& color);
    QvtkNumberField hue_;
    QvtkNumberField saturation_;
    QvtkNumberField value_;
    QvifColorHSV color_;
    int kind_;
    qvtk::AsBuilt asBuilt_{color_, kind_};
};

// Positions 0 and 1 edit x and y; 2 and 3 are the program's.
class QvtkPositionMenu : public QvtkSubmenu {
public:
    QvtkPositionMenu(const char* caption, int xMin, int xMax, int yMin, int yMax);
    void setInitialValue(const QvifVector2D& position);
    void setValue(const QvifVector2D& position);
    QvifVector2D getValue() const;

private:
    QvtkNumberField x_;
    QvtkNumberField y_;
};

// Positions 0-3 edit the four edges; keeping the pairs in order is the
// program's business.
class QvtkTrimmingMenu : public QvtkSubmenu {
public:
    explicit QvtkTrimmingMenu(const char* caption);
    void setInitialValue(const QvifTrimming& trimming);
    void setValue(const QvifTrimming& trimming);
    QvifTrimming getValue() const;

private:
    QvtkNumberField edges_[4];
};
