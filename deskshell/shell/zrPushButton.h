#pragma once

#include <QPushButton>

class QLabel;

// A push button laid out as a tile: a picture, a small count badge at the
// picture's top right and a caption below.
class zrPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit zrPushButton(QWidget* parent = nullptr);

    // 0 the picture, 1 the count badge, 2 the caption; null otherwise.
    QLabel* GetLabel(int which) const;
    // Shows the image file on the picture; an empty path or a file that
    // does not load leaves the picture as it is.
    void SetImage(const QString& path);
    void SetCountText(const QString& text);
    void SetText(const QString& text);

private:
    QLabel* m_image = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_caption = nullptr;
};
