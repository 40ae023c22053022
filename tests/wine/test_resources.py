"""What RedivBot.exe carries besides code: version record, manifest, icon,
the Windows subsystem, and imports from system DLLs only, each of them a
function that Windows 7 already has."""

import os
import struct
import unittest
import xml.etree.ElementTree as ET

from pe_file import RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION, PeFile, version_tree

# DLLs every Windows 7 (or later) installation has.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "ole32.dll", "oleaut32.dll",
               "shell32.dll", "msvcrt.dll", "msimg32.dll", "advapi32.dll", "uxtheme.dll",
               "wtsapi32.dll", "wininet.dll"}

# The functions the program may import, each checked to be in Windows 7's
# DLLs. Anything new has to be looked up and added here.
WINDOWS_7_FUNCTIONS = {dll: set(names.split()) for dll, names in {
    "kernel32.dll": """
        GetCommandLineW FreeConsole WriteConsoleW SetConsoleCtrlHandler CreateFileW ExitProcess
        AddVectoredExceptionHandler SetThreadExecutionState CloseHandle CreateEventA CreateSemaphoreA DeleteCriticalSection
        DuplicateHandle EnterCriticalSection FormatMessageA FreeLibrary GetCurrentProcess GetCurrentProcessId
        GetCurrentThread GetCurrentThreadId GetHandleInformation GetLastError GetModuleFileNameW GetModuleHandleA
        GetModuleHandleW GetProcAddress GetProcessAffinityMask GetStartupInfoA GetSystemTimeAsFileTime
        GetThreadContext GetThreadPriority GetTickCount64 GlobalAlloc GlobalFree GlobalLock GlobalUnlock
        InitializeCriticalSection IsDBCSLeadByteEx IsDebuggerPresent LeaveCriticalSection LoadLibraryA
        LoadLibraryW LocalFree MulDiv MultiByteToWideChar OpenProcess OutputDebugStringA RaiseException
        ReleaseSemaphore RemoveVectoredExceptionHandler ResetEvent ResumeThread SetEvent SetLastError
        SetProcessAffinityMask SetThreadContext SetThreadPriority SetUnhandledExceptionFilter Sleep SuspendThread
        TlsAlloc TlsGetValue TlsSetValue TryEnterCriticalSection VirtualProtect VirtualQuery WaitForMultipleObjects
        WaitForSingleObject WideCharToMultiByte lstrcpynW
        AttachConsole CompareStringOrdinal GetConsoleOutputCP GetFileType GetStdHandle SetConsoleOutputCP
        CreateMutexW""",
    "user32.dll": """
        EnumDisplaySettingsW FlashWindowEx GetWindow ChildWindowFromPointEx GetClassLongW ScreenToClient
        GetRawInputData RegisterRawInputDevices
        AdjustWindowRectEx BeginPaint CallNextHookEx ClientToScreen CloseClipboard CreateIconIndirect
        CreateWindowExW DefWindowProcW DestroyIcon DestroyWindow DispatchMessageW DrawEdge DrawFrameControl
        DrawTextW EmptyClipboard EnableWindow EndPaint EnumThreadWindows FillRect FlashWindowEx GetActiveWindow
        GetAncestor GetForegroundWindow GetWindowThreadProcessId
        CloseDesktop GetThreadDesktop GetUserObjectInformationW OpenInputDesktop
        GetClassNameW GetClientRect GetComboBoxInfo GetCursorPos GetDC GetFocus GetKeyState GetLastActivePopup
        GetMessageW GetMonitorInfoW GetNextDlgTabItem GetPropW GetSysColor GetSystemMetrics GetWindowLongW
        GetWindowRect GetWindowTextLengthW GetWindowTextW IntersectRect InvalidateRect IsChild IsDialogMessageW
        IsIconic IsWindow IsWindowEnabled IsWindowVisible KillTimer LoadCursorW LoadIconW MapWindowPoints
        MessageBoxW MonitorFromPoint MonitorFromRect MsgWaitForMultipleObjectsEx OffsetRect OpenClipboard
        PeekMessageW PostMessageW PostQuitMessage PtInRect RegisterClassExW ReleaseCapture ReleaseDC RemovePropW
        SendInput SendMessageW SetActiveWindow SetCapture SetClipboardData SetCursorPos SetFocus
        SetForegroundWindow SetPropW SetTimer SetWindowLongW SetWindowPos SetWindowTextW SetWindowsHookExW
        ShowWindow SystemParametersInfoW TranslateMessage UnhookWindowsHookEx WindowFromPoint""",
    "gdi32.dll": """
        BitBlt CreateBitmap CreateCompatibleBitmap CreateCompatibleDC CreateDIBSection CreateFontIndirectW
        CreateFontW CreateSolidBrush DeleteDC DeleteObject EnumFontFamiliesExW GetStockObject GetTextExtentPoint32W
        GetTextMetricsW IntersectClipRect RestoreDC SaveDC SelectObject SetBkColor SetBkMode SetBrushOrgEx
        SetStretchBltMode SetTextColor SetViewportOrgEx StretchBlt""",
    "comctl32.dll": "DefSubclassProc InitCommonControlsEx RemoveWindowSubclass SetWindowSubclass",
    "ole32.dll": "CoCreateInstance OleInitialize OleSetContainedObject OleUninitialize",
    "oleaut32.dll": "SysAllocStringLen SysFreeString SysStringLen VariantChangeType VariantClear VariantInit",
    "shell32.dll": "ShellExecuteW CommandLineToArgvW",
    "advapi32.dll": "RegCloseKey RegCreateKeyExW RegSetValueExW",
    "msimg32.dll": "AlphaBlend",
    "wtsapi32.dll": "WTSRegisterSessionNotification WTSUnRegisterSessionNotification",
    "wininet.dll": "InternetSetOptionW",
    # Windows 7's own C runtime (not a Visual C++ one).
    "msvcrt.dll": """
        _wfreopen
        __getmainargs __initenv __mb_cur_max __p__acmdln __p__commode __p__fmode __set_app_type __setusermatherr
        _amsg_exit _beginthreadex _cexit _close _endthreadex _errno _fdopen _filelengthi64 _fileno _fstat64
        _initterm _iob _lock _lseeki64 _onexit _read _setjmp3 _strdup _ultoa _unlock _wfopen _write abort atoi
        calloc exit fclose fflush fgetpos fopen fprintf fputc fputs fread free freopen fsetpos fwrite getc getenv getwc
        isalnum isalpha islower isspace isupper iswctype isxdigit localeconv localtime longjmp malloc memchr memcmp
        memcpy memmove memset printf putc putwc realloc setlocale setvbuf signal strchr strcmp strcoll strerror
        strftime strlen strncmp strncpy strtol strtoul strxfrm time tolower towlower towupper ungetc ungetwc
        vfprintf wcscmp wcscoll wcsftime wcslen wcsxfrm""",
}.items()}

SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}


class ProgramFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.environ["REDIV_WIN32_EXE"], "rb") as f:
            cls.pe = PeFile(f.read())
        cls.resources = cls.pe.resources()

    def only(self, rtype, name):
        entries = self.resources.get((rtype, name))
        self.assertIsNotNone(entries, "no resource %r of type %r" % (name, rtype))
        self.assertEqual(len(entries), 1, "one language only")
        return entries[0][1]

    def test_is_a_32_bit_windows_gui_program(self):
        self.assertEqual(self.pe.machine, 0x14C)  # i386
        self.assertEqual(self.pe.subsystem, 2)  # IMAGE_SUBSYSTEM_WINDOWS_GUI

    def test_needs_only_system_dlls(self):
        dlls = {d.lower() for d in self.pe.imported_dlls()}
        self.assertIn("user32.dll", dlls)
        self.assertEqual(dlls - SYSTEM_DLLS, set())

    def test_imports_nothing_newer_than_windows_7(self):
        imports = {dll.lower(): functions for dll, functions in self.pe.imports().items()}
        self.assertIn("SendInput", imports["user32.dll"])
        for dll, functions in imports.items():
            self.assertEqual(set(functions) - WINDOWS_7_FUNCTIONS.get(dll, set()), set(), dll)

    def test_version_record(self):
        (key, fixed, children), _ = version_tree(self.only(RT_VERSION, 1))
        self.assertEqual(key, "VS_VERSION_INFO")
        sig, _, file_ms, file_ls, prod_ms, prod_ls, mask, flags = struct.unpack_from("<8I", fixed)
        self.assertEqual(sig, 0xFEEF04BD)
        self.assertEqual((file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF), (1, 0, 0, 4))
        self.assertEqual((prod_ms >> 16, prod_ms & 0xFFFF, prod_ls >> 16, prod_ls & 0xFFFF), (1, 0, 0, 4))
        VS_FF_PRERELEASE = 0x2
        self.assertEqual(flags & mask, VS_FF_PRERELEASE)

        blocks = {k: (v, c) for k, v, c in children}
        tables = {k: c for k, _, c in blocks["StringFileInfo"][1]}
        self.assertEqual(list(tables), ["041504E2"])
        strings = {k: v for k, v, _ in tables["041504E2"]}
        expected = {"FileDescription": "Rediv Bot", "FileVersion": "1.0.0.4", "ProductVersion": "1.0.0.0",
                    "ProductName": "Rediv Bot"}
        for name, value in expected.items():
            self.assertEqual(strings.get(name), value, name)
        self.assertTrue(strings.get("CompanyName"), "an author credit")

        (translation_key, translation, _), = blocks["VarFileInfo"][1]
        self.assertEqual(translation_key, "Translation")
        self.assertEqual(struct.unpack("<HH", translation), (0x0415, 1250))

    def test_manifest_asks_for_common_controls_6(self):
        root = ET.fromstring(self.only(RT_MANIFEST, 1))
        ns = {"a": "urn:schemas-microsoft-com:asm.v1"}
        deps = root.findall("a:dependency/a:dependentAssembly/a:assemblyIdentity", ns)
        self.assertEqual(len(deps), 1)
        self.assertEqual(deps[0].attrib, {"type": "win32", "name": "Microsoft.Windows.Common-Controls",
                                          "version": "6.0.0.0", "processorArchitecture": "*",
                                          "publicKeyToken": "6595b64144ccf1df", "language": "*"})

    def test_manifest_runs_as_invoker_on_windows_7_to_11_without_dpi_awareness(self):
        root = ET.fromstring(self.only(RT_MANIFEST, 1))
        v3 = "urn:schemas-microsoft-com:asm.v3"
        (level,) = root.findall("{%s}trustInfo/{%s}security/{%s}requestedPrivileges/{%s}requestedExecutionLevel"
                                % (v3, v3, v3, v3))
        self.assertEqual(level.attrib, {"level": "asInvoker", "uiAccess": "false"})
        compat = "urn:schemas-microsoft-com:compatibility.v1"
        ids = [e.attrib["Id"] for e in root.findall("{%s}compatibility/{%s}application/{%s}supportedOS"
                                                    % (compat, compat, compat))]
        self.assertEqual(sorted(ids), sorted(SUPPORTED_OS))
        (dpi,) = root.findall("{%s}application/{%s}windowsSettings/{%s}dpiAware"
                              % (v3, v3, "http://schemas.microsoft.com/SMI/2005/WindowsSettings"))
        self.assertEqual(dpi.text, "false")

    def test_program_icon_is_the_icon_file(self):
        group = self.only(RT_GROUP_ICON, "MAINICON")
        _, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual(kind, 1)
        with open(os.environ["REDIV_PROGRAM_ICON"], "rb") as f:
            ico = f.read()
        _, _, file_count = struct.unpack_from("<HHH", ico)
        self.assertEqual(count, file_count)
        for i in range(count):
            # The group entry names its RT_ICON; the file entry points at the same image.
            w, h, colors, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            fw, fh, _, _, _, _, fsize, foffset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
            self.assertEqual((w, h, size), (fw, fh, fsize))
            self.assertEqual(self.only(RT_ICON, icon_id), ico[foffset:foffset + fsize], "icon image %d" % i)


if __name__ == "__main__":
    unittest.main()
