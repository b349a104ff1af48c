// The page shown in place of the system page while the configuration locks
// the system menu ("SYS LOCKED").
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SysInternal.h"

namespace {

class MenuMessage : public QvtkSubmenu {
public:
    MenuMessage() : QvtkSubmenu("") {
        message.setSize(QvtkSubmenu::kPositions);
        set(&message);
    }
    void valueChanged(int) override {}

private:
    QvtkLabel message{"System menu is locked"};
};

struct LockPage {
    LockPage() { page.add(message); }

    QvtkPage page{"System"};
    MenuMessage message;
};

}  // namespace

QvtkPage& sys::lockPage() {
    static LockPage lock;
    return lock.page;
}
