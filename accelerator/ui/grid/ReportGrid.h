#pragma once
// The report control the profile manager's rule grids are made of: a QTableView over rows of
// cells, where each cell decides its caption, its order, its icon, whether and how it is edited
// and what a committed text does (the cell virtuals below). The grid offers check cells, choice
// lists ("choose only" or "also typing"), "[url]t[/url]" link cells, a hidden first column, fixed
// and shared widths, editing on one click and Tab within a row, and reports what happened.
//
// Commit rule: when an editor closes, the cell's EndCellEdit runs; then a text that differs from
// the cell's caption goes to SetCellValue and is reported as a value change, any other ends as a
// cancelled edit. A choice picked from a list commits its caption.

#include <QAbstractTableModel>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <memory>
#include <vector>

class ReportGrid;

// A list of (caption, value) choices; a choice without value has an invalid QVariant.
struct ReportChoices
{
    enum Mode { ChooseOnly, AlsoTyping };
    struct Choice
    {
        QString caption;
        QVariant value;
    };
    Mode mode = ChooseOnly;
    QList<Choice> choices;

    const Choice *byCaption(const QString &caption) const;
    const Choice *byValue(int value) const;
};

class ReportCell
{
public:
    virtual ~ReportCell() = default;

    virtual QString GetCellCaption() const { return m_text; }
    virtual int CompareCell(const ReportCell *other) const;
    virtual int GetCellIcon() const { return m_icon; }
    // Opens the editor in rect (the grid calls it; the base just opens it there).
    virtual void BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect);
    // Runs when the editor closes, before the commit rule.
    virtual void EndCellEdit(ReportGrid *grid, int row, int column) { Q_UNUSED(grid) Q_UNUSED(row) Q_UNUSED(column) }
    virtual void SetCellValue(ReportGrid *grid, int row, int column, const QString &text);

    // The kit's fields.
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    bool editable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }
    bool hasCheckBox() const { return m_hasCheck; }
    void setHasCheckBox(bool on) { m_hasCheck = on; }
    bool checked() const { return m_checked; }
    void setChecked(bool on) { m_checked = on; }
    bool isLink() const { return m_link; }
    void setIcon(int icon) { m_icon = icon; }
    QVariant itemData() const { return m_data; }
    void setItemData(const QVariant &data) { m_data = data; }
    // Its own choice list; null: its column's.
    std::shared_ptr<ReportChoices> choices() const { return m_choices; }
    void setChoices(std::shared_ptr<ReportChoices> choices) { m_choices = std::move(choices); }
    // Its own choices, else its column's (the grid tells each cell its column's list).
    const ReportChoices *effectiveChoices() const { return m_choices ? m_choices.get() : m_columnChoices.get(); }
    void setColumnChoices(std::shared_ptr<ReportChoices> choices) { m_columnChoices = std::move(choices); }

    // "[url]t[/url]" stores t and shows it as one link; any other text is plain.
    void setMarkupText(const QString &text);

private:
    QString m_text;
    QVariant m_data;
    std::shared_ptr<ReportChoices> m_choices;
    std::shared_ptr<ReportChoices> m_columnChoices;
    int m_icon = -1;
    bool m_editable = false;
    bool m_hasCheck = false;
    bool m_checked = false;
    bool m_link = false;
};

// A row owns its cells; the position of a cell is the column that shows it.
class ReportRecord
{
public:
    virtual ~ReportRecord() = default;
    void addItem(ReportCell *cell) { m_cells.emplace_back(cell); }
    int itemCount() const { return int(m_cells.size()); }
    ReportCell *item(int column) const { return column < itemCount() ? m_cells[column].get() : nullptr; }

private:
    std::vector<std::unique_ptr<ReportCell>> m_cells;
};

class ReportGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ReportGrid(QWidget *parent = nullptr);
    ~ReportGrid() override;

    struct Column
    {
        QString header;
        int width = 50;
        bool fixed = false;
        bool visible = true;
        bool sortable = true;
        int headerIcon = -1;
        std::shared_ptr<ReportChoices> choices;
    };
    int addColumn(const Column &column);
    int columnCountOf() const { return int(m_columns.size()); }
    const Column &columnAt(int index) const { return m_columns.at(index); }

    void addRecord(ReportRecord *record);
    void removeRecord(int row);
    ReportRecord *record(int row) const { return row >= 0 && row < recordCount() ? m_records[row].get() : nullptr; }
    int recordCount() const { return int(m_records.size()); }
    // Redraws every row after the records changed.
    void populate();
    // The image list: index -> picture (pixmaps drawn in cells with that icon).
    void setImages(const QList<QPixmap> &images) { m_images = images; viewport()->update(); }
    const QList<QPixmap> &images() const { return m_images; }

    // Editing by hand and by tests: opens, types into and closes the editor of one cell.
    bool beginEdit(int row, int column);
    bool isEditing() const { return m_editRow >= 0; }
    // Closes the open editor with its text (cancel: the text it opened with).
    void endEdit(bool cancel = false);
    void setEditorText(const QString &text);
    QWidget *editor() const { return m_editor; }
    // A choice picked from the open editor's list.
    void pickChoice(const QString &caption);
    void toggleCheck(int row, int column);
    // onLink: the press landed on a link cell's text (a link is followed only there and only
    // when it has text; elsewhere the cell is edited, so an empty address can be typed).
    void clickCell(int row, int column, bool onLink = true);
    void sortByColumn(int column, Qt::SortOrder order);
    // The rectangle the next editor opens in (BeginCellEdit moves it, then opens).
    void openEditorIn(int row, int column, const QRect &rect);

signals:
    void valueChanged(int row, int column);
    void editCancelled(int row, int column);
    void checkToggled(int row, int column);
    void linkClicked(int row, int column);
    void cellClicked(int row, int column);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    class Model;
    void shareWidths();
    void tabToNextCell();
    void commit(const QString &text);
    QString editorText() const;

    std::vector<std::unique_ptr<ReportRecord>> m_records;
    QList<Column> m_columns;
    QList<QPixmap> m_images;
    Model *m_model = nullptr;
    QPointer<QWidget> m_editor;
    QString m_openedWith;
    int m_editRow = -1;
    int m_editColumn = -1;
};
