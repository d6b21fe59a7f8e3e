#pragma once
// The client's small percentage bar: a rounded label filled by a style-sheet gradient with the
// percentage in its middle. Style kinds: 0 list, 1 error, 2 capacity (dark top bar).

#include <QString>
#include <QWidget>

class LabelForProgress;

class FormMyProgress : public QWidget
{
    Q_OBJECT
public:
    // A list cell reporting id.
    FormMyProgress(int id, QWidget *parent);
    // The capacity bar.
    explicit FormMyProgress(QWidget *parent = nullptr);
    ~FormMyProgress() override;

    void setProgress(int percent);
    void setProgressStyle(int kind) { styleKind = kind; }
    void setFixedHeight(int h);
    void setFixedWidth(int w);
    void setText(const QString &text);
    int progressId() const { return id; }
    int progressStyle() const { return styleKind; }
    LabelForProgress *label() const { return m_label; }

    // The style sheet and text setProgress gives for a kind; an empty pair for an unknown kind.
    static QString styleFor(int kind, int percent);
    static QString textFor(int kind, int percent);

signals:
    void signalClicked(int id);
    void signalEnter(int id);

public slots:
    void slotClicked();

protected:
    void enterEvent(QEvent *event) override;

private:
    void build();

    LabelForProgress *m_label = nullptr;
    int id = 0;
    int styleKind = 0;
};
