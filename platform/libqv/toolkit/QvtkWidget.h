// The widgets a submenu holds at its positions 0-3.
#pragma once

#include <string>

#include "QvtkAsBuilt.h"
#include "qvif_events.h"

class QvtkSubmenu;

// One operator step on the selected widget of the focused submenu: the
// encoder that turned and its signed steps.
struct QvifEncoderEvent {
    int encoder = 0;
    int steps = 0;
};

class QvtkWidget {
public:
    explicit QvtkWidget(const char* caption);
    virtual ~QvtkWidget();

    // Text widgets (string field, label); the others ignore them.
    virtual void setValue(const char* text);
    virtual void setInitialValue(const char* text);
    virtual const char* stringValue() const;
    // The operator turned an encoder on this widget.
    virtual void dispatchEvent(const QvifEncoderEvent& event);
    // The soft keyboard answered an edit of this widget.
    virtual void dispatchEvent(const QvifImeEvent& event);
    // Draws the widget's cell (origin lower left, size cellSize()).
    virtual void paint();

    // The program's setters: never reported through valueChanged.
    void setValue(int value);
    void setInitialValue(int value);
    int intValue() const { return value_; }
    // The value last given by setInitialValue (0 until then); for a list
    // the item's position.
    int initialValue() const { return initial_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setName(const char* caption);
    const char* name() const { return caption_.c_str(); }
    void setSize(int positions);
    int size() const { return span_; }

    // What the operator sees as the value.
    virtual std::string shownValue() const;
    // Whether the operator can select and change it.
    virtual bool isOperable() const { return true; }
    // F3 on the selected widget.
    virtual void press() {}
    // F4 / F5 while a change waits for confirmation.
    virtual bool confirmPending() const { return false; }
    virtual void answerConfirmation(bool ok);
    // Page closed or focus moved: anything half-done is dropped silently.
    virtual void abandon() {}

    void attach(QvtkSubmenu* owner, int position);
    void detach(const QvtkSubmenu* owner);
    QvtkSubmenu* owner() const { return owner_; }
    int position() const { return position_; }

protected:
    // The operator changed the value: tells the submenu (when enabled).
    void operatorChanged();
    // Something shown changed: describe the screen again if it is on it.
    void changed() const;
    void setValueQuietly(int value) { value_ = value; }
    virtual void valueSet() {}
    void paintCell(const std::string& value) const;

private:
    std::string caption_;
    int value_ = 0;
    int initial_ = 0;
    bool enabled_ = true;
    int span_ = 1;
    QvtkSubmenu* owner_ = nullptr;
    int position_ = -1;
    qvtk::AsBuilt asBuilt_{caption_, value_, initial_, enabled_, span_, owner_, position_};
};

// Items are strings closed by a null pointer or an empty string; the array
// stays the caller's and must outlive its use here.
class QvtkListBox : public QvtkWidget {
public:
    QvtkListBox(const char* caption, const char* const* items);
    void setItems(const char* const* items);
    void setConfirm(bool on) { confirm_ = on; }
    bool confirms() const { return confirm_; }
    int itemCount() const { return count_; }
    const char* item(int index) const;

    using QvtkWidget::dispatchEvent;
    void dispatchEvent(const QvifEncoderEvent& event) override;
    void paint() override;
    std::string shownValue() const override;
    bool confirmPending() const override { return pending_; }
    void answerConfirmation(bool ok) override;
    void abandon() override;

protected:
    void valueSet() override { pending_ = false; }

private:
    const char* const* items_ = nullptr;
    int count_ = 0;
    bool confirm_ = false;
    bool pending_ = false;
    int confirmed_ = 0;  // the value shown before the pending change
    qvtk::AsBuilt asBuilt_{items_, count_, confirm_, pending_, confirmed_};
};

class QvtkNumberField : public QvtkWidget {
public:
    QvtkNumberField(const char* caption, int min, int max, int decimals = 0, int step = 1);
    void setRange(int min, int max, int decimals);
    void setCyclic(bool on) { cyclic_ = on; }
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int decimals() const { return decimals_; }
    int step() const { return step_; }
    bool cyclic() const { return cyclic_; }

    using QvtkWidget::dispatchEvent;
    void dispatchEvent(const QvifEncoderEvent& event) override;
    std::string shownValue() const override;

private:
    int min_;
    int max_;
    int decimals_;
    int step_;
    bool cyclic_ = false;
    qvtk::AsBuilt asBuilt_{min_, max_, decimals_, step_, cyclic_};
};

class QvtkCheckBox : public QvtkWidget {
public:
    explicit QvtkCheckBox(const char* caption);
    using QvtkWidget::dispatchEvent;
    void dispatchEvent(const QvifEncoderEvent& event) override;
    void press() override;
    std::string shownValue() const override;
};

class QvtkPushButton : public QvtkWidget {
public:
    explicit QvtkPushButton(const char* caption);
    void press() override;
    std::string shownValue() const override { return {}; }
};

// Shows a caption and a text the program sets (copied).
class QvtkLabel : public QvtkWidget {
public:
    explicit QvtkLabel(const char* caption, const char* text = "");
    using QvtkWidget::setInitialValue;
    using QvtkWidget::setValue;
    void setValue(const char* text) override;
    void setInitialValue(const char* text) override;
    const char* stringValue() const override { return text_.c_str(); }
    std::string shownValue() const override { return text_; }
    bool isOperable() const override { return false; }

private:
    std::string text_;
    qvtk::AsBuilt asBuilt_{text_};
};

// Only a caption.
class QvtkBlankBox : public QvtkWidget {
public:
    explicit QvtkBlankBox(const char* caption);
    std::string shownValue() const override { return {}; }
    bool isOperable() const override { return false; }
};

// Edited on the soft keyboard page: F3 opens it with the field's text, and
// the keyboard's reply becomes the value.
class QvtkStringField : public QvtkWidget {
public:
    // The keyboard's input modes this toolkit uses.
    static constexpr int kModeText = 0;
    static constexpr int kModeAddress = 7;

    QvtkStringField(const char* caption, int minLength, int maxLength);
    using QvtkWidget::dispatchEvent;
    using QvtkWidget::setInitialValue;
    using QvtkWidget::setValue;
    void setValue(const char* text) override;
    void setInitialValue(const char* text) override;
    const char* stringValue() const override { return text_.c_str(); }
    void dispatchEvent(const QvifImeEvent& event) override;
    void press() override;
    std::string shownValue() const override { return text_; }

    int inputMode() const;
    bool isEditing() const { return editing_; }
    int minLength() const { return minLength_; }
    int maxLength() const { return maxLength_; }

private:
    std::string text_;
    int minLength_;
    int maxLength_;
    bool editing_ = false;
    qvtk::AsBuilt asBuilt_{text_, minLength_, maxLength_, editing_};
};
