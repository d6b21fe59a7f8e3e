#pragma once
// The host's plug-in directory and the bitmap I/O plug-ins in it (the output formats).

#include "Gup.h"
#include "MaxTypes.h"

#include <string>
#include <vector>

constexpr SClass_ID BMM_IO_CLASS_ID = 0x00000B30;

// One output format's plug-in: its file extensions and its configuration (its own bytes, in its
// own layout). Texts are kept in both widths; the accessors give the build's.
class BitmapIO
{
public:
    virtual ~BitmapIO() = default;

    int ExtCount() const { return static_cast<int>(m_extensionsW.size()); }
#ifdef UNICODE
    const MCHAR *Ext(int n) const { return n >= 0 && n < ExtCount() ? m_extensionsW[n].c_str() : nullptr; }
    // Copies the name of its configuration file (MAX_PATH characters at most).
    void GetCfgFilename(MCHAR *filename) const { copyName(filename, m_cfgFileW); }
#else
    const MCHAR *Ext(int n) const { return n >= 0 && n < ExtCount() ? m_extensionsA[n].c_str() : nullptr; }
    void GetCfgFilename(MCHAR *filename) const { copyName(filename, m_cfgFileA); }
#endif
    // Writes its configuration file; FALSE when it cannot.
    virtual BOOL WriteCfg() = 0;
    // The size of its current configuration in bytes, and the bytes (0 and FALSE: none).
    virtual DWORD EvaluateConfigure() = 0;
    virtual BOOL SaveConfigure(void *buffer) = 0;

protected:
    std::vector<std::wstring> m_extensionsW;
    std::vector<std::string> m_extensionsA;
    std::wstring m_cfgFileW;
    std::string m_cfgFileA;

private:
    template<typename C> static void copyName(C *out, const std::basic_string<C> &name)
    {
        if (!out)
            return;
        const std::size_t n = name.size() < MAX_PATH - 1 ? name.size() : MAX_PATH - 1;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = name[i];
        out[n] = 0;
    }
};

// One plug-in file of the directory and the classes it describes.
class DllDesc
{
public:
    int NumberOfClasses() const { return static_cast<int>(m_classes.size()); }
    ClassDesc *operator[](int i) const { return i >= 0 && i < NumberOfClasses() ? m_classes[i] : nullptr; }

    std::vector<ClassDesc *> m_classes;
};

class DllDir
{
public:
    // Loads the plug-in files of the host's plug-in folders that match the pattern ("*.bmi");
    // returns how many are loaded now.
    int LoadDlls(const wchar_t *pattern);
    int LoadDlls(const char *pattern);
    int Count() const;
    DllDesc &operator[](int i);
};
