// A message box over a page. Styles 2 notice, 3 question and 4 error take an
// answer (F4 OK = 1, F5 cancel = 2); 5 progress and 6 final take none.
#pragma once

#include <string>

#include "QvtkAsBuilt.h"

class QvtkDialog {
public:
    enum Style { kNotice = 2, kQuestion = 3, kError = 4, kProgress = 5, kFinal = 6 };
    enum Answer { kOk = 1, kCancel = 2 };
    using Callback = void (*)(int answer);

    QvtkDialog(const char* name, int kind);
    virtual ~QvtkDialog();

    // Copies the text; replaces whatever the dialog showed.
    void show(const char* text, int style);
    void close();
    void setCallback(Callback callback) { callback_ = callback; }
    bool isShown() const { return shown_; }

    const char* name() const { return name_.c_str(); }
    const char* text() const { return text_.c_str(); }
    int style() const { return style_; }
    bool takesAnswer() const;
    // The operator's answer: closes first, then calls back. Ignored when
    // nothing is shown or the style takes no answer.
    void answer(int answer);

    // Pages the dialog is set on; a dialog on none shows over any page.
    void bind() { ++pages_; }
    bool isBound() const { return pages_ > 0; }
    // The most recently shown dialog that no page holds, if still shown.
    static QvtkDialog* shownUnbound();

private:
    std::string name_;
    std::string text_;
    int style_ = 0;
    bool shown_ = false;
    Callback callback_ = nullptr;
    int pages_ = 0;
    unsigned long serial_ = 0;
    qvtk::AsBuilt asBuilt_{name_, text_, style_, shown_, callback_, pages_, serial_};
};
