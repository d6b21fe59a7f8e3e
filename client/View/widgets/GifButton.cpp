/*
 * Movie frames and the still picture share the button's one icon, so whichever was set last shows.
 * Each frame arrives through iconChged(), which also fits the icon size to it. Both setters take
 * effect at once: setting the still picture after the movie leaves the button at rest, the other
 * order leaves it playing.
 */
#include "GifButton.h"

#include <QMovie>

GifButton::GifButton(QWidget *parent)
    : QPushButton(parent)
{
}

GifButton::~GifButton()
{
    delete stillPicture;
}

bool GifButton::isPlaying() const
{
    return movie && movie->state() == QMovie::Running;
}

void GifButton::setIcon_gif(QString path)
{
    if (path.isEmpty())
        return;
    if (movie) {
        if (movie->state() == QMovie::Running)
            movie->stop();
        // deleteLater() keeps the old movie alive until the event loop runs, so its frames are cut
        // off first.
        disconnect(movie, &QMovie::frameChanged, this, &GifButton::iconChged);
        movie->deleteLater();
        movie = nullptr;
    }
    movie = new QMovie(path, QByteArray(), this);
    connect(movie, &QMovie::frameChanged, this, &GifButton::iconChged);
    movie->start();
}

void GifButton::showGif()
{
    if (movie && movie->state() != QMovie::Running)
        movie->start();
}

void GifButton::setIcon_pic(QString path)
{
    if (path.isEmpty())
        return;
    delete stillPicture;
    stillPicture = new QPixmap(path);
    showPic();
}

void GifButton::showPic()
{
    // A running movie would overwrite the still picture with its next frame.
    if (movie && movie->state() == QMovie::Running)
        movie->stop();
    if (stillPicture) {
        setIcon(QIcon(*stillPicture));
        setIconSize(stillPicture->size());
    }
}

void GifButton::iconChged(int frame)
{
    Q_UNUSED(frame)
    if (!movie)
        return;
    const QPixmap pixmap = movie->currentPixmap();
    setIcon(QIcon(pixmap));
    setIconSize(pixmap.size());
}
