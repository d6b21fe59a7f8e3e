#pragma once
// Small services every component of the client uses. No state: all static, callable from any thread.
// Everything the operating system answers goes through platform/.

#include "ClientSettings.h"
#include "Platform.h"
#include "QtRegistry.h"
#include "QuietPass.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtEndian>

class CommonFunc
{
public:
    static QString logMarker() { return QStringLiteral("##outputLog_Info##"); }
    static QString settingsKey() { return ClientSettings::settingsKey(); }

    // One line to the daily log: the message handler recognises the leading quote and marker.
    // The text goes out unescaped, so Chinese texts and quotes inside reach the file as they are.
    static void outputLog_Info(const QString &text)
    {
        if (QuietPass::hold(text))
            return;
        if (logOn())
            qDebug().noquote() << (QLatin1Char('"') + logMarker() + text + QLatin1Char('"'));
    }

    // False while debug output goes nowhere (QT_LOGGING_RULES="default.debug=false"): hot paths
    // then skip building their log texts.
    static bool logOn()
    {
        const QLoggingCategory *category = QLoggingCategory::defaultCategory();
        return !category || category->isDebugEnabled();
    }

    // A string value under HKEY_CURRENT_USER; empty when the key or value is missing. Values longer
    // than 511 characters do not fit the reader's buffer and read as empty too.
    static QString readReg(const QString &keyPath, const QString &valueName)
    {
        QString result = platform::regReadString(platform::RegHive::CurrentUser, keyPath, valueName);
        const int zero = result.indexOf(QChar(0));
        if (zero >= 0)
            result.truncate(zero);
        if (result.size() > 511)
            result.clear();
        qDebug().noquote() << QStringLiteral("注册表函数获取路径：") << (QLatin1Char('"') + result + QLatin1Char('"'));
        return result;
    }

    static bool isThirdPartVer()
    {
        return ClientSettings::isPartnerEdition();
    }

    // Creates a folder with every missing level. "\" counts as a separator as it does for the
    // paths the client builds; the normalised path ends with "/".
    static bool createPath(QString path)
    {
        if (path.isEmpty()) {
            outputLog_Info(QCoreApplication::translate("CommonFunc", "路径为空无法创建！"));
            return false;
        }
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        QDir dir(path);
        if (dir.exists())
            return true;
        if (dir.mkpath(QStringLiteral(".")))
            return true;
        outputLog_Info(QCoreApplication::translate("CommonFunc", "路径：") + path
                       + QCoreApplication::translate("CommonFunc", " 无法创建！"));
        return false;
    }

    static qint64 getFileSize(const QString &path)
    {
        const QFileInfo info(path);
        return info.isFile() ? info.size() : 0;
    }

    // The roots of the mounted file systems, in the order the system lists them.
    static QStringList getAllDrives() { return platform::drives(); }

    static quint64 getDiskFreeSpace(const QString &path)
    {
        const quint64 bytes = platform::diskFreeBytes(path);
        if (bytes == 0)
            qDebug("ERROR:Call to GetDiskFreeSpaceEx() Failed.");
        return bytes;
    }

    // Exact, case-sensitive; a Windows program name ("3dsmax.exe") is mapped to its process name here.
    static QList<quint32> getProcessIdsByName(const QString &exeName)
    {
        return platform::processIdsByName(platform::hostProcessName(exeName));
    }

    // Host order <-> the protocol's big-endian order.
    static qint32 reverseBytes(qint32 v) { return qToBigEndian<qint32>(v); }
    static qint64 reverseBytes64(qint64 v) { return qToBigEndian<qint64>(v); }

    static QByteArray intToByteArray(qint32 v)
    {
        QByteArray out(4, Qt::Uninitialized);
        qToBigEndian<qint32>(v, out.data());
        return out;
    }

    static QByteArray int64ToByteArray(qint64 v)
    {
        QByteArray out(8, Qt::Uninitialized);
        qToBigEndian<qint64>(v, out.data());
        return out;
    }

    // Size texts of the transfer lists: one decimal, ".0" dropped ("1.5KB", "1024KB", "8TB").
    static QString sizeToString(qint64 size) { return sizeText(size, 1, sizeUnitsLong()); }
    // Size texts of the offline web-disk views: two decimals, ".00" dropped ("1.50K", "1024G").
    static QString formatSizeTwoDecimals(qint64 size) { return sizeText(size, 2, sizeUnitsShort()); }

    // What the user reads when no browser could open an address: the address, to copy by hand.
    static QString openFailedText(const QString &address)
    {
        return QCoreApplication::translate("AddressOpener", "无法打开浏览器，请复制下面的地址到浏览器中打开：\n%1").arg(address);
    }

    static QString getCpu() { return platform::cpuDescription(); }
    static QString getMac() { return platform::macAddress(); }

private:
    struct SizeUnits { const char *tb, *gb, *mb, *kb, *byte; };
    static SizeUnits sizeUnitsLong() { return {"TB", "GB", "MB", "KB", "Byte"}; }
    static SizeUnits sizeUnitsShort() { return {"T", "G", "M", "K", "B"}; }

    // TB starts at 8 TB; each shift truncates to the next smaller unit before the division.
    static QString sizeText(qint64 size, int decimals, const SizeUnits &units)
    {
        double value = 0;
        const char *unit = units.byte;
        if (size >= (Q_INT64_C(1) << 43)) {
            value = double(size >> 30) / 1024;
            unit = units.tb;
        } else if (size >= (Q_INT64_C(1) << 30)) {
            value = double(size >> 20) / 1024;
            unit = units.gb;
        } else if (size >= (Q_INT64_C(1) << 20)) {
            value = double(size >> 10) / 1024;
            unit = units.mb;
        } else if (size >= 1024) {
            value = double(size) / 1024;
            unit = units.kb;
        } else {
            return QString::number(size) + QLatin1String(unit);
        }
        QString text = QString::number(value, 'f', decimals);
        text.remove(decimals == 1 ? QStringLiteral(".0") : QStringLiteral(".00"));
        return text + QLatin1String(unit);
    }
};
