#pragma once

#include <QSize>
#include <QWidget>

class QBackingStore;
class Scene;

// The client area: shows the scene's pixels and nothing else. The buttons are its children;
// picture boxes, labels and lines are pixels of the scene.
class Field : public QWidget
{
    Q_OBJECT

public:
    Field(Scene &scene, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The backing store that holds the whole field as last drawn, at its size and scale then.
    struct Store
    {
        const QBackingStore *store = nullptr;
        QSize size;
        qreal ratio = 0;
        bool operator==(const Store &) const = default;
    };
    Scene &scene;
    Store held;
};
