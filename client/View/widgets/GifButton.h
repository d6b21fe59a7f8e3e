#pragma once
// A push button that plays an animated picture as its icon while a request is out and shows a
// still picture otherwise.

#include <QPixmap>
#include <QPushButton>

class QMovie;

class GifButton : public QPushButton
{
    Q_OBJECT
public:
    explicit GifButton(QWidget *parent = nullptr);
    ~GifButton() override;

    bool isPlaying() const;

public slots:
    void setIcon_gif(QString path);
    void showGif();
    void setIcon_pic(QString path);
    void showPic();
    void iconChged(int frame);

private:
    QMovie *movie = nullptr;
    QPixmap *stillPicture = nullptr;
};
