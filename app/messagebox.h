#pragma once

#include <QMessageBox>

// The game's modal box: its message, its caption, one OK button and no icon. It is wide
// enough for the window manager to show its whole caption, shows its whole message on one
// line, and opens over the window that shows it (on Wayland the compositor places it, as a
// dialog of that window).
class MessageBox : public QMessageBox
{
    Q_OBJECT

public:
    MessageBox(const QString &caption, const QString &message, QWidget *owner);

    // The narrowest the box may be for a window manager's caption bar to show the caption
    // whole, beside the caption bar's icon and buttons.
    static int captionWidth(const QString &caption);

protected:
    void showEvent(QShowEvent *event) override;
};
