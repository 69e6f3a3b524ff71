#pragma once

#include <QWidget>

class Scene;

// The client area: shows the scene's pixels and nothing else. The buttons are its children;
// picture boxes, labels and lines are pixels of the scene.
class Field : public QWidget
{
    Q_OBJECT

public:
    Field(const Scene &scene, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Scene &scene;
};
