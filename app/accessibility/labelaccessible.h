#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>

// A label that the field draws itself, as assistive technology sees it: static text with
// the label's caption, at the label's place on the field, as the field's view tells them.
class LabelAccessible : public QAccessibleInterface
{
public:
    LabelAccessible(QWidget *field, int element);

    int element() const { return index; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override;

private:
    QPointer<QWidget> field;
    int index;
};
