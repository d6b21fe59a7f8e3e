#pragma once
// One row of a rule grid, made from one rule, and the cells that decide what may be typed or
// chosen. Refused input never changes a cell: it shows one message (strings 22013, 22014, 22062,
// 22064) and the grid still reports a change, because the committed text differed.
//
// Columns by kind:  0 kind (hidden)  1 enabled  2 priority  then
//   program:  3 process use  4 DSCP  5 incoming limit  6 outgoing limit  7 program  8 remove
//   address:  3 process use  4 address  5 remove
//   content:  3 content type

#include "BvlProfile.h"
#include "ReportGrid.h"

#include <memory>

class CProfileTargetAppRecordItem;

// What the cells need of the profile manager that owns the grids; there is one while grids exist.
class IRuleGridOwner
{
public:
    virtual ~IRuleGridOwner() = default;
    virtual bool isDuplicateTarget(ReportGrid *grid, int row, const QString &value) = 0;
    virtual int getIconIndex(const QString &icon) = 0;
    // A message frame with a string of the library (MSGKIND_ERROR), shown modally.
    virtual void showCellMessage(int stringId) = 0;
    // WM_BVL_BROWSE_PROGRAM: posted, handled after the cell's commit has ended.
    virtual void postBrowseProgram(CProfileTargetAppRecordItem *cell) = 0;

    // Set while a cell's message is on screen: the owner ignores its own commands then.
    bool cellMessageShowing = false;

    static IRuleGridOwner *current();
    static void setCurrent(IRuleGridOwner *owner);
};

namespace RuleGridStrings {
constexpr int RowApp = 22035;
constexpr int RowUrl = 22038;
constexpr int RowContent = 22044;
constexpr int BadDscp = 22013;
constexpr int BadLimit = 22014;
constexpr int BadUrl = 22062;
constexpr int Duplicate = 22064;
} // namespace RuleGridStrings

// A decimal read as the C library reads one: blanks skipped, a sign, the leading digits; 0 when none.
int readDecimal(const QString &text);

class CXTPReportRecordItemCheck : public ReportCell
{
public:
    explicit CXTPReportRecordItemCheck(bool ticked);
    int CompareCell(const ReportCell *other) const override;
};

// The kit's number cell: a value shown without decimals.
class ReportNumberCell : public ReportCell
{
public:
    explicit ReportNumberCell(double value);
    double value() const { return m_value; }
    QString GetCellCaption() const override;
    void SetCellValue(ReportGrid *grid, int row, int column, const QString &text) override;

protected:
    QString choiceCaption() const;
    double m_value;
};

class CProfilePriorityRecordItem : public ReportNumberCell
{
public:
    using ReportNumberCell::ReportNumberCell;
    QString GetCellCaption() const override;
    void BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect) override;
    void SetCellValue(ReportGrid *grid, int row, int column, const QString &text) override;
};

class CProfileDscpRecordItem : public ReportNumberCell
{
public:
    using ReportNumberCell::ReportNumberCell;
    QString GetCellCaption() const override;
    void BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect) override;
    void SetCellValue(ReportGrid *grid, int row, int column, const QString &text) override;
};

class CProfileBandWidthRecordItem : public ReportCell
{
public:
    explicit CProfileBandWidthRecordItem(quint32 value);
    int CompareCell(const ReportCell *other) const override;
    void BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect) override;
    void EndCellEdit(ReportGrid *grid, int row, int column) override;
    void SetCellValue(ReportGrid *grid, int row, int column, const QString &text) override;
    // The percentage the cell holds (0 when none).
    quint32 percent() const;

private:
    QString m_saved;
};

class CProfileTargetAppRecordItem : public ReportCell
{
public:
    CProfileTargetAppRecordItem(const QString &path, std::shared_ptr<ReportChoices> choices);
    QString GetCellCaption() const override;
    int GetCellIcon() const override;
    void BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect) override;
    void SetCellValue(ReportGrid *grid, int row, int column, const QString &text) override;
    void SetPath(const QString &path) { m_path = path; }
    QString path() const { return m_path; }

private:
    QString m_path;
};

class CProfileTargetUrlRecordItem : public ReportCell
{
public:
    explicit CProfileTargetUrlRecordItem(const QString &target);
    void BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect) override;
    void SetCellValue(ReportGrid *grid, int row, int column, const QString &text) override;
    // What IsValidURL says of "http://" + text: a strict URL with a host.
    static bool isValidUrl(const QString &text);
};

class CProfileTargetContentRecordItem : public ReportCell
{
public:
    CProfileTargetContentRecordItem(const QString &key, std::shared_ptr<ReportChoices> choices);
    QString GetCellCaption() const override;
    void BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect) override;
    void SetCellValue(ReportGrid *grid, int row, int column, const QString &text) override;
    QString key() const { return m_key; }

private:
    QString m_key;
};

class CProfileRecord : public ReportRecord
{
public:
    // The choice list goes to the program or content-type cell; address rows do not use it.
    CProfileRecord(const QString &rowText, BvlRuleKind kind, const BvlProfileRule &rule,
                   std::shared_ptr<ReportChoices> choices);
    BvlRuleKind kind() const;

    // "%s\%s" of refPath (trailing separators removed) and target; target alone without refPath.
    static QString programPath(const QString &refPath, const QString &target);
};
