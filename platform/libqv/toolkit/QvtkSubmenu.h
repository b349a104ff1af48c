// A submenu: a caption and up to four widgets at positions 0-3.
#pragma once

#include <array>
#include <string>

#include "QvtkAsBuilt.h"
#include "QvtkWidget.h"
#include "qvif_events.h"

class QvtkPage;

class QvtkSubmenu {
public:
    static constexpr int kPositions = 4;

    explicit QvtkSubmenu(const char* caption);
    virtual ~QvtkSubmenu();

    virtual void setFocus(bool focused);
    virtual bool isFocused() const;
    // Operator input while this submenu has the focus.
    virtual void dispatchEvent(const QvifEvent& event);
    // The operator changed the widget at pos (after confirmation where set).
    virtual void valueChanged(int pos);
    // A confirmation or a keyboard edit at pos has ended.
    virtual void boxClosed(int pos);

    // Null leaves a position empty.
    void set(QvtkWidget* w0, QvtkWidget* w1 = nullptr, QvtkWidget* w2 = nullptr, QvtkWidget* w3 = nullptr);
    void set(int pos, QvtkWidget* widget);
    void set(int pos, QvtkWidget& widget) { set(pos, &widget); }
    QvtkWidget* get(int pos) const;
    void setName(const char* caption);
    const char* name() const { return caption_.c_str(); }

    // The position the encoders edit (-1: nothing to edit).
    int selectedPosition() const;
    void select(int pos);
    // A widget at pos reports an operator change.
    void widgetChanged(int pos);
    void widgetBoxClosed(int pos);
    // Drops half-done operator changes (focus moved, page closed).
    void abandon();
    bool confirmPending() const;

    void attach(QvtkPage* page) { page_ = page; }
    QvtkPage* page() const { return page_; }
    bool isOnScreen() const;

private:
    bool selectable(int pos) const;
    void moveSelection(int steps);
    void pressSelected();
    void answerConfirmation(bool ok);
    void changed() const;

    std::string caption_;
    std::array<QvtkWidget*, kPositions> widgets_{};
    bool focused_ = false;
    int selected_ = 0;
    QvtkPage* page_ = nullptr;
    qvtk::AsBuilt asBuilt_{caption_, widgets_, focused_, selected_, page_};
};
