#pragma once
// The tree of a web-disk picker: it reports selection changes and keeps the last double click, so
// a folder whose listing arrives afterwards can be opened as if the click had come after the load.

#include <QTreeView>

#include <memory>

class QMouseEvent;

class TreeViewSelectFile : public QTreeView
{
    Q_OBJECT
public:
    explicit TreeViewSelectFile(QWidget *parent = nullptr);
    ~TreeViewSelectFile() override;

    bool hasStoredDoubleClick() const { return m_lastDoubleClick != nullptr; }

signals:
    void signalSelectionChanged(QItemSelection selected);

public slots:
    // Runs the standard double-click handling once more on the stored copy.
    void slotGetDoubleClickedEvent();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    std::unique_ptr<QMouseEvent> m_lastDoubleClick;
};
