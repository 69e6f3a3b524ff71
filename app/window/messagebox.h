#pragma once

#include <QMessageBox>

// The game's modal box: its message, its caption, one OK button and no icon. It is wide
// enough for the window manager to show its whole caption, shows its whole message, and opens
// over the window that shows it (on Wayland the compositor places it, as a dialog of that
// window).
class MessageBox : public QMessageBox
{
    Q_OBJECT

public:
    // A box without a caption of its own carries the game's title.
    MessageBox(const QString &caption, const QString &message, QWidget *owner);

protected:
    void showEvent(QShowEvent *event) override;
};
