// Dialogs: answering, styles without an answer, pages without a dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "QvtkDialog.h"
#include "QvtkPage.h"
#include "test_menus.h"
#include "toolkit_probe.h"

namespace {

using qvtk::testing::RecordingMenu;
namespace probe = qvtk::probe;

// The cases show a dialog, answer it by function key or directly, and check whether it closes and
// what its callback receives. The callback gets nothing but the answer, so it reports through the
// static Answers record and looks at the dialog through the answered pointer. A case that installs
// it first clears the record and points answered at its own dialog. Other cases check which page a
// dialog appears on and that it keeps input from the widgets beneath.
struct Answers {
    std::vector<int> answers;
    std::vector<bool> shownWhenCalled;
};
Answers& answers() {
    static Answers a;
    return a;
}
// onAnswer dereferences this without a null check, so it is assigned before the callback is
// installed.
QvtkDialog* answered = nullptr;
void onAnswer(int answer) {
    answers().answers.push_back(answer);
    answers().shownWhenCalled.push_back(answered->isShown());
}

// An empty expected list means the key must leave the dialog open and the callback uncalled.
struct DialogCase {
    int style;
    int key;
    std::vector<int> expected;
};
void PrintTo(const DialogCase& c, std::ostream* os) { *os << "style " << c.style << " key " << c.key; }

class QvtkDialogAnswers : public ::testing::TestWithParam<DialogCase> {};

TEST_P(QvtkDialogAnswers, ClosesFirstThenCallsBack) {
    answers() = {};
    QvtkPage page("System");
    QvtkDialog dialog("Message Dialog", 1);
    answered = &dialog;
    dialog.setCallback(onAnswer);
    page.set(dialog);
    probe::openPage(page);
    dialog.show("Delete Plug-in Application.\nOK?", GetParam().style);
    probe::functionKey(page, GetParam().key);
    EXPECT_EQ(answers().answers, GetParam().expected);
    const bool answeredNow = !GetParam().expected.empty();
    EXPECT_EQ(dialog.isShown(), !answeredNow);
    if (answeredNow) {
        // The callback must find the dialog already closed. With the order reversed, a dialog
        // shown again from inside the callback would be closed straight after it.
        EXPECT_EQ(answers().shownWhenCalled, std::vector<bool>{false});
    }
}

// F4 gives answer 1 and F5 gives 2 for the styles that take an answer. F3 answers nothing even on
// a question, and the progress and final styles ignore the answer keys tried here.
INSTANTIATE_TEST_SUITE_P(
    Styles, QvtkDialogAnswers,
    ::testing::Values(DialogCase{QvtkDialog::kQuestion, 4, {1}}, DialogCase{QvtkDialog::kQuestion, 5, {2}},
                      DialogCase{QvtkDialog::kNotice, 4, {1}}, DialogCase{QvtkDialog::kError, 5, {2}},
                      DialogCase{QvtkDialog::kQuestion, 3, {}}, DialogCase{QvtkDialog::kProgress, 4, {}},
                      DialogCase{QvtkDialog::kProgress, 5, {}}, DialogCase{QvtkDialog::kFinal, 4, {}}));

TEST(QvtkDialogs, ShowCopiesTheTextAndReplacesWhatWasShown) {
    QvtkDialog dialog("Message Dialog", 1);
    char text[32] = "Processing....";
    dialog.show(text, QvtkDialog::kProgress);
    // Overwriting the caller's buffer tells a copied text from a kept pointer.
    std::strcpy(text, "changed");
    EXPECT_STREQ(dialog.text(), "Processing....");
    dialog.show("Completed", QvtkDialog::kNotice);
    EXPECT_STREQ(dialog.text(), "Completed");
    EXPECT_EQ(dialog.style(), QvtkDialog::kNotice);
}

TEST(QvtkDialogs, CloseWhenNothingIsShownIsHarmless) {
    answers() = {};
    QvtkDialog dialog("Message Dialog", 1);
    answered = &dialog;
    dialog.setCallback(onAnswer);
    dialog.close();
    // Answering a dialog that is not shown must not reach the callback either.
    dialog.answer(QvtkDialog::kOk);
    EXPECT_FALSE(dialog.isShown());
    EXPECT_TRUE(answers().answers.empty());
}

TEST(QvtkDialogs, DialogOnNoPageShowsOverThePageOnScreen) {
    answers() = {};
    QvtkPage page("Key");
    QvtkDialog loose("Message Dialog", 1);
    answered = &loose;
    loose.setCallback(onAnswer);
    probe::openPage(page);
    // The dialog was never set on a page, so the page on screen has to pick it up and pass its
    // answer on.
    loose.show("Time Out Error\n(ErrNo=-10001)", QvtkDialog::kError);
    EXPECT_EQ(probe::shownDialog(page), &loose);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kError);
    EXPECT_NE(probe::screenText().find("Time Out Error"), std::string::npos);
    probe::answerDialog(page, QvtkDialog::kOk);
    EXPECT_EQ(answers().answers, std::vector<int>{1});
}

TEST(QvtkDialogs, DialogOfAnotherPageStaysOffScreen) {
    QvtkPage shownPage("Key"), otherPage("SD Card");
    QvtkDialog other("Message Dialog", 1);
    otherPage.set(other);
    probe::openPage(shownPage);
    other.show("Saving Data.", QvtkDialog::kProgress);
    EXPECT_EQ(probe::shownDialog(shownPage), nullptr);
    // The dialog stayed shown while its page was off screen, so opening that page brings it up
    // without another show().
    probe::openPage(otherPage);
    EXPECT_EQ(probe::dialogText(otherPage), "Saving Data.");
}

TEST(QvtkDialogs, ShownDialogHoldsBackTheWidgets) {
    QvtkPage page("Plug-in");
    RecordingMenu menu("Plug");
    QvtkNumberField n("N", 0, 10);
    menu.set(0, n);
    page.add(menu);
    QvtkDialog dialog("Message Dialog", 1);
    page.set(dialog);
    probe::openPage(page);
    dialog.show("Deleting Plug-in Application.", QvtkDialog::kProgress);
    // A turn made under the dialog is dropped, not kept for later: after close() the same turn of
    // 3 gives 3, not 6.
    probe::turn(page, 2, 3);
    EXPECT_EQ(n.intValue(), 0);
    dialog.close();
    probe::turn(page, 2, 3);
    EXPECT_EQ(n.intValue(), 3);
    EXPECT_EQ(menu.changed, std::vector<int>{0});
}

}  // namespace
