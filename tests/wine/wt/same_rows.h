// A test's own table beside the program's table it mirrors. The two are
// compared before either is indexed by the other's count, so that a row
// added, lost or changed on one side fails at once, naming the first row
// that differs, instead of reading past a table's end or passing by luck.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace wt {

template <class Row>
::testing::AssertionResult SameRows(const char* what, const std::vector<Row>& tests, const std::vector<Row>& program)
{
    size_t common = tests.size() < program.size() ? tests.size() : program.size();
    size_t at = 0;
    while (at < common && tests[at] == program[at])
        ++at;
    if (at == common && tests.size() == program.size())
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << what << ": the tests' table has " << tests.size() << " rows, the program's " << program.size()
            << "; row " << at << " is ";
    failure << (at < tests.size() ? ::testing::PrintToString(tests[at]) : std::string("missing")) << " in the tests' and ";
    failure << (at < program.size() ? ::testing::PrintToString(program[at]) : std::string("missing")) << " in the program's";
    return failure;
}

// The ids of a dialog's check boxes, in window order (the template's).
inline std::vector<int> CheckBoxIds(HWND dialog)
{
    std::vector<int> ids;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[16] = "";
        GetClassNameA(c, cls, sizeof cls);
        DWORD type = (DWORD)GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK;
        if (lstrcmpiA(cls, "Button") == 0 && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX))
            ids.push_back(GetDlgCtrlID(c));
    }
    return ids;
}

inline BOOL CALLBACK NoteStringBlock(HMODULE, LPCSTR, LPSTR name, LONG_PTR blocks)
{
    if (IS_INTRESOURCE(name))
        ((std::vector<int>*)blocks)->push_back((int)(ULONG_PTR)name);
    return TRUE;
}

// The ids of a module's string table that hold a text, in id order.
inline std::vector<int> StringTableIds(HMODULE module)
{
    std::vector<int> blocks;
    EnumResourceNamesA(module, (LPCSTR)RT_STRING, NoteStringBlock, (LONG_PTR)&blocks);
    std::vector<int> ids;
    for (int block : blocks)
        for (int id = (block - 1) * 16; id < block * 16; ++id) {
            WCHAR* text = nullptr;
            if (LoadStringW(module, (UINT)id, (LPWSTR)&text, 0) > 0)
                ids.push_back(id);
        }
    return ids;
}

}  // namespace wt
