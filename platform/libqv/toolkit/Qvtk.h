// The toolkit: pages, submenus, widgets, dialogs, drawings and services.
#pragma once

#include "QvtkDialog.h"
#include "QvtkMenus.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkPaint.h"
#include "QvtkScreen.h"
#include "QvtkServices.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
