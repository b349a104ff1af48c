// A menu page: a title, submenus in display order, an optional drawing and
// an optional dialog. The page is shown between the engine's page-opened and
// page-closed events that the app passes to dispatchEvent.
#pragma once

#include <string>
#include <vector>

#include "QvtkAsBuilt.h"
#include "qvif_events.h"

class QvtkSubmenu;
class QvtkOwnerDraw;
class QvtkDialog;

class QvtkPage {
public:
    explicit QvtkPage(const char* title);
    virtual ~QvtkPage();

    void add(QvtkSubmenu& menu);
    // Takes every submenu off the page.
    void clear();
    void set(QvtkOwnerDraw& draw);
    void set(QvtkDialog& dialog);
    void setName(const char* title);
    void dispatchEvent(const QvifEvent& event);
    void dispatchKeyEvent(const QvifKeyEvent& event);

    const char* name() const { return title_.c_str(); }
    const std::vector<QvtkSubmenu*>& submenus() const { return menus_; }
    QvtkSubmenu* focused() const;
    QvtkOwnerDraw* ownerDraw() const { return draw_; }
    QvtkDialog* dialog() const { return dialog_; }
    // The dialog on screen over this page, if any.
    QvtkDialog* visibleDialog() const;
    bool isShown() const { return shown() == this; }
    // The key events the page was given, and the last of them: the stand-in
    // acts on none, so this is what shows which pages an app passes them to.
    unsigned long keyEventsSeen() const { return keyEvents_; }
    const QvifKeyEvent& lastKeyEvent() const { return lastKey_; }
    static QvtkPage* shown();

private:
    void open();
    void hide();
    void moveFocus(int steps);
    bool answerDialog(const QvifEvent& event);
    void abandonChanges();

    std::string title_;
    std::vector<QvtkSubmenu*> menus_;
    size_t focus_ = 0;
    QvtkOwnerDraw* draw_ = nullptr;
    QvtkDialog* dialog_ = nullptr;
    unsigned long keyEvents_ = 0;
    QvifKeyEvent lastKey_;
    qvtk::AsBuilt asBuilt_{title_, menus_, focus_, draw_, dialog_, keyEvents_, lastKey_};
};
