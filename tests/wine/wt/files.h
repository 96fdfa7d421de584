// Files and folders of the tests: installation folders, paths from the
// test's environment, texts in the code pages the program sees.
#pragma once
#include <windows.h>

#include <string>

namespace wt {

// Code-page 936 bytes of a UTF-8 literal, as the program sees its texts.
std::string Gbk(const char* utf8);
// A UTF-8 literal in the running ANSI code page.
std::string Acp(const char* utf8);
// A text of a code page (UTF-8 by default) in UTF-16, and back.
std::wstring Widen(const std::string& text, UINT codePage = CP_UTF8);
std::string Narrow(const std::wstring& wide, UINT codePage = CP_UTF8);

// A Unix path (from the test's environment) as Wine's Z: path.
std::string FromUnix(const std::string& unixPath);
std::string Env(const char* name);
// Folder of the release build and of the probe build (with test hooks).
std::string ReleaseDir();
std::string ProbeDir();

std::string Join(const std::string& folder, const std::string& name);
bool FileExists(const std::string& path);
// The whole content of a file, written or read in one go.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);
bool CopyOne(const std::string& from, const std::string& to);
void MakeDirs(const std::string& path);
// Deletes a folder tree, quietly.
void RemoveTree(const std::string& path);

enum class Build { Release, Probe };
// Makes an installation folder with Uninstall.exe of the given build and
// the stand-ins Molvane.exe and xqvext.dll (when built); returns its path.
std::string MakeInstallFolder(const std::string& folder, Build build = Build::Probe,
                              bool withShellExtension = true);

}  // namespace wt
