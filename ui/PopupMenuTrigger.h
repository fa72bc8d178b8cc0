#pragma once

#include <QObject>
#include <QPointer>

class QMenu;
class QWidget;

namespace tfx {

// Shows a window's context menu for the whole window: on the release of a right click anywhere
// in it (the press has done its own work first: focusing a box, choosing a grid row), and at
// the top-left corner of the client area for the keyboard's menu key. No control shows a menu
// of its own.
class PopupMenuTrigger : public QObject
{
    Q_OBJECT

public:
    PopupMenuTrigger(QWidget& window, QMenu& menu);

    // Watches the window and every widget in it; call again after adding widgets.
    void watchWidgets();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void popupAt(const QPoint& globalPos);

    QWidget& m_window;
    QPointer<QMenu> m_menu;
    bool m_rightPressed = false;
    bool m_shownOnRelease = false;
};

} // namespace tfx
