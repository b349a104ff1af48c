/*
 * Turns the shown page into a text description and an SVG picture and hands both to the link when
 * either differs from what was sent last. Changes elsewhere only set a flag through
 * screenChanged(); publishScreen() does the work, first running the page's owner draw, then
 * describing and picturing the result. The toolkit's own parts are painted with the same recording
 * painter as the program's drawings, so its state is saved and put back around them. What was sent
 * last, the flags and the two settings live in one shared object.
 */
#include "QvtkScreen.h"

#include <algorithm>

#include "QvtkDialog.h"
#include "QvtkLink.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"

namespace qvtk {

namespace {

// Page picture layout: the drawing area on top, the submenu captions below
// it, then the four positions of the focused submenu.
constexpr double kTabsTop = 240, kTabHeight = 40, kTabWidth = 100;
// Eight tabs of 100 fill the 800 pixel width; further submenus are reached by sliding the window
// in pictureTabs.
constexpr size_t kTabs = 8;
constexpr double kCellsTop = 290, kCellWidth = 200, kCellHeight = 180;
constexpr double kDialogX = 150, kDialogY = 150, kDialogWidth = 500, kDialogHeight = 180;
constexpr double kText = 20;
constexpr const char* kNoPage = "(no page)";

// text and svg are what the link was given last; an empty text means that nothing has been sent
// yet.
struct Sent {
    std::string text;
    std::string svg;
    bool dirty = false;  // changed since the last publishScreen
    bool busy = false;
    // Settings, not state: restoreAsBuilt leaves them.
    bool sending = true;
    bool picturing = true;
};

// Function-local, so it is built on first use even when another source's static initialiser calls
// screenChanged().
Sent& sent() {
    static Sent s;
    return s;
}
// Putting the text back to empty also makes the next page count as new, so it is sent even if it
// equals the one sent before.
AsBuilt sentAsBuilt{sent().text, sent().svg, sent().dirty, sent().busy};

// One line per caption: the panel breaks captions with "\n" and indents the
// second line.
std::string oneLine(const std::string& s) {
    std::string out;
    // A blank is only remembered, and written when another character follows. Runs therefore
    // shrink to one space, and leading and trailing blanks vanish: " A\n  B " gives "A B".
    bool space = false;
    for (char ch : s) {
        const bool blank = ch == '\n' || ch == ' ' || ch == '\t';
        if (blank) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += ch;
    }
    return out;
}

// Appends the text in double quotes, with "\n", quote and backslash escaped.
void appendQuoted(std::string& out, const std::string& s) {
    out += '"';
    for (char ch : s) {
        if (ch == '\n') {
            out += "\\n";
            continue;
        }
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    out += '"';
}

const char* styleName(int style) {
    switch (style) {
        case QvtkDialog::kNotice: return "notice";
        case QvtkDialog::kQuestion: return "question";
        case QvtkDialog::kError: return "error";
        case QvtkDialog::kProgress: return "progress";
        case QvtkDialog::kFinal: return "final";
        default: return "message";
    }
}

static_assert(QvtkSubmenu::kPositions <= 10, "a position is written as one digit");

// An empty position writes no line, so the digits in a description can have gaps.
void describeWidget(std::string& out, const QvtkSubmenu& menu, int pos) {
    const QvtkWidget* w = menu.get(pos);
    if (!w) return;
    out += "    ";
    out += char('0' + pos);
    out += ' ';
    appendQuoted(out, oneLine(w->name()));
    out += " = ";
    appendQuoted(out, w->shownValue());
    if (!w->isEnabled()) out += " [disabled]";
    if (menu.isFocused() && menu.selectedPosition() == pos) out += " [selected]";
    if (w->confirmPending()) out += " [confirm? F4 OK / F5 Cancel]";
    out += "\n";
}

// Paints toolkit parts through the recording painter without disturbing the
// state the program's drawings rely on.
template <class Paint>
QvtkDrawing paintOwn(double width, double height, Paint paint) {
    // Must not run inside another recording, since the painter is shared. The state is put back
    // only after end() has taken the drawing; without that, the toolkit's colour and alignment
    // would leak into the program's next paint.
    QvtkPaint& p = QvtkPaint::instance();
    const QvtkPaintState saved = p.state();
    p.begin();
    p.translate(-1, -1);
    p.scale(2 / width, 2 / height);
    paint(p);
    QvtkDrawing d = p.end();
    p.restore(saved);
    return d;
}

// A caption the panel breaks with "\n" takes two smaller lines in its tab.
void drawCaption(QvtkPaint& p, double centre, const std::string& caption) {
    // Only the first break splits the caption; oneLine turns later ones into spaces. As y grows
    // upwards, the first line is the one at 21.
    const size_t brk = caption.find('\n');
    if (brk == std::string::npos) return p.drawString(centre, 12, kTabWidth - 6, kText * 0.7, oneLine(caption).c_str());
    p.drawString(centre, 21, kTabWidth - 6, kText * 0.55, oneLine(caption.substr(0, brk)).c_str());
    p.drawString(centre, 5, kTabWidth - 6, kText * 0.55, oneLine(caption.substr(brk + 1)).c_str());
}

void pictureTabs(SvgWriter& svg, const QvtkPage& page) {
    const auto& menus = page.submenus();
    if (menus.empty()) return;
    // A focused submenu that is not in the list gives menus.size(), and then no tab is
    // highlighted.
    const auto focus = static_cast<size_t>(std::find(menus.begin(), menus.end(), page.focused()) - menus.begin());
    // Keeps the focused tab fourth where possible, without running past either end. With 12
    // submenus, focus 6 gives min(3, 4) = 3 and shows 3 to 10; focus 11 gives min(8, 4) = 4 and
    // shows 4 to 11. Both conditions also keep the unsigned subtractions from wrapping.
    const size_t first = menus.size() <= kTabs ? 0 : std::min(focus > 3 ? focus - 3 : 0, menus.size() - kTabs);
    const size_t last = std::min(menus.size(), first + kTabs);
    const double width = kTabWidth * kTabs;
    svg.draw(paintOwn(width, kTabHeight,
                      [&](QvtkPaint& p) {
                          p.fontAligned(1);
                          for (size_t i = first; i < last; ++i) {
                              const double x = kTabWidth * double(i - first);
                              const bool on = i == focus;
                              p.color(on ? 0.97 : 0.3, on ? 0.8 : 0.3, on ? 0.0 : 0.3);
                              p.drawRectangle(x + 2, 2, kTabWidth - 4, kTabHeight - 4);
                              const double grey = on ? 0.2 : 0.8;
                              p.color(grey, grey, grey);
                              drawCaption(p, x + kTabWidth / 2, menus[i]->name());
                          }
                      }),
             0, kTabsTop, width, kTabHeight);
}

void pictureCells(SvgWriter& svg, const QvtkSubmenu& menu) {
    for (int pos = 0; pos < QvtkSubmenu::kPositions; ++pos) {
        QvtkWidget* w = menu.get(pos);
        if (!w) continue;
        // Cuts the width at the right edge of the screen: a widget of size 2 in the last position
        // gets one cell, 200 pixels, though it still paints in its full 400 units.
        const double width = kCellWidth * std::min(w->size(), QvtkSubmenu::kPositions - pos);
        // The widget draws through QvtkPaint::instance(), which is the painter paintOwn has just
        // started, so the argument goes unused.
        svg.draw(paintOwn(kCellWidth * w->size(), kCellHeight, [&](QvtkPaint&) { w->paint(); }), kCellWidth * pos,
                 kCellsTop, width, kCellHeight);
    }
}

void pictureDialog(SvgWriter& svg, const QvtkDialog& dialog) {
    std::vector<std::string> lines;
    std::string line;
    for (char ch : std::string(dialog.text())) {
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    // The text after the last break has no "\n" to end it; empty text still yields one empty line.
    lines.push_back(line);
    svg.draw(paintOwn(kDialogWidth, kDialogHeight,
                      [&](QvtkPaint& p) {
                          p.color(0.3, 0.3, 0.3);
                          p.drawRectangle(0, 0, kDialogWidth, kDialogHeight);
                          p.color(1, 1, 1);
                          p.fontAligned(1);
                          // Lines go downwards in steps of 24: 140, 116, 92 and so on, with the
                          // key hint at 10.
                          double y = kDialogHeight - 40;
                          for (const std::string& l : lines) {
                              p.drawString(kDialogWidth / 2, y, kDialogWidth - 20, kText, l.c_str());
                              y -= kText + 4;
                          }
                          const char* hint = dialog.style() == QvtkDialog::kQuestion ? "F4:OK   F5:CANCEL"
                                             : dialog.takesAnswer()                  ? "F4:OK"
                                                                                     : "";
                          p.drawString(kDialogWidth / 2, 10, kDialogWidth - 20, kText, hint);
                      }),
             kDialogX, kDialogY, kDialogWidth, kDialogHeight);
}

}  // namespace

// Reports the owner draw's last recording and does not paint, so render() has to come first for
// the call count to be current.
std::string describePage(const QvtkPage& page) {
    std::string out = "Page ";
    appendQuoted(out, page.name());
    out += '\n';
    for (const QvtkSubmenu* menu : page.submenus()) {
        out += "  Menu ";
        appendQuoted(out, oneLine(menu->name()));
        out += menu->isFocused() ? " [focused]\n" : "\n";
        for (int pos = 0; pos < QvtkSubmenu::kPositions; ++pos) describeWidget(out, *menu, pos);
    }
    if (const QvtkDialog* d = page.visibleDialog()) {
        out += "  Dialog ";
        out += styleName(d->style());
        out += ' ';
        appendQuoted(out, d->text());
        out += d->style() == QvtkDialog::kQuestion ? " [F4 OK / F5 Cancel]\n" : d->takesAnswer() ? " [F4 OK]\n" : "\n";
    }
    if (const QvtkOwnerDraw* draw = page.ownerDraw())
        out += "  Drawing style " + std::to_string(draw->style()) + ": " +
               std::to_string(draw->lastDrawing().calls.size()) + " calls\n";
    return out;
}

// Works from back to front: the drawing, the tabs, the focused submenu's cells, then the dialog
// over them all. Like describePage, it uses the last recording of the owner draw.
std::string picturePage(const QvtkPage& page, std::vector<PlacedText>* placed) {
    SvgWriter svg(page.name(), placed);
    if (const QvtkOwnerDraw* draw = page.ownerDraw()) {
        float w = 0, h = 0;
        draw->getSize(w, h);
        svg.draw(draw->lastDrawing(), 0, 0, w, h);
    }
    pictureTabs(svg, page);
    if (const QvtkSubmenu* menu = page.focused()) pictureCells(svg, *menu);
    if (const QvtkDialog* d = page.visibleDialog()) pictureDialog(svg, *d);
    return svg.finish();
}

void screenChanged() { sent().dirty = true; }

// While sending is off the changed flag stays set, so a change made meanwhile goes out at the
// first publish after it is turned on again.
void setScreenSent(bool on) { sent().sending = on; }
void setScreenPictured(bool on) { sent().picturing = on; }

void publishScreen() {
    Sent& s = sent();
    // Painting runs program code that may ask for the screen again; busy makes that inner call
    // return instead of recursing.
    if (s.busy || !s.sending) return;
    QvtkPage* page = QvtkPage::shown();
    // An owner draw may show something new without any widget changing.
    const bool drawing = page && page->ownerDraw();
    if (!s.dirty && !drawing) return;
    // Cleared before painting, so that a change reported by paint() itself is kept for the next
    // publish.
    s.dirty = false;
    // Nothing has been on screen yet (the static widgets are being built).
    if (!page && s.text.empty()) return;
    s.busy = true;
    // These stand when no page is shown; the blank picture also goes out with a page's text while
    // picturing is off.
    std::string text = std::string(kNoPage) + "\n";
    std::string svg = SvgWriter(kNoPage).finish();
    if (page) {
        // Has to precede both describePage and picturePage, which read the recording it makes.
        if (QvtkOwnerDraw* draw = page->ownerDraw()) draw->render();
        text = describePage(*page);
        if (s.picturing) svg = picturePage(*page);
    }
    s.busy = false;
    // Both are compared because a drawing can change its colours but not its number of calls,
    // which shows in the picture alone. This also stops a page with an owner draw, repainted on
    // each publish, from being sent again unchanged.
    if (text == s.text && svg == s.svg) return;
    s.text = std::move(text);
    s.svg = std::move(svg);
    link::showScreen(s.text, s.svg);
}

// The reference is to the shared string, so a later publish can change what it reads. With sending
// off it is still the text sent last.
const std::string& lastScreenText() {
    publishScreen();
    return sent().text;
}

const std::string& lastScreenSvg() {
    publishScreen();
    return sent().svg;
}

}  // namespace qvtk
