"""The built corvane.exe, read back from its own bytes: a stripped 64-bit GUI
program that imports only DLLs every Windows 10/11 has; the icon group that
Explorer shows (the first) is the program's icon; the version record carries
the product's names and version; the manifest declares DPI awareness.

    check_exe.py CORVANE_EXE MAINICON_ICO VERSION
"""
import re
import struct
import subprocess
import sys
import unittest

import pe_resources

EXE, ICON, VERSION = sys.argv[1:4]
del sys.argv[1:4]

# Windows' own DLLs and the API sets of the Universal C runtime.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "gdiplus.dll", "imm32.dll",
    "kernel32.dll", "msimg32.dll", "msvcrt.dll", "ole32.dll", "oleacc.dll", "oleaut32.dll",
    "rpcrt4.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "uuid.dll", "uxtheme.dll",
    "version.dll", "winmm.dll", "winspool.drv", "ws2_32.dll", "dwmapi.dll", "usp10.dll",
}


def run(*args):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE).stdout


def resource(kind, name=None):
    return pe_resources.resource(EXE, kind, name)


class CorvaneExe(unittest.TestCase):
    def test_is_a_stripped_64_bit_gui_program(self):
        headers = run("x86_64-w64-mingw32-objdump", "-h", "-p", EXE).decode()
        self.assertIn("file format pei-x86-64", headers)
        self.assertRegex(headers, r"Subsystem\s+00000002\s+\(Windows GUI\)")
        self.assertNotIn(".debug_", headers)
        symbols = subprocess.run(["x86_64-w64-mingw32-nm", EXE], stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT).stdout.decode()
        self.assertIn("no symbols", symbols)

    def test_imports_only_windows_own_dlls(self):
        dump = run("x86_64-w64-mingw32-objdump", "-p", EXE).decode()
        dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
        self.assertIn("kernel32.dll", dlls)
        foreign = {d for d in dlls if d not in SYSTEM_DLLS and not d.startswith("api-ms-win-")}
        self.assertEqual(foreign, set(), "imports DLLs that Windows doesn't have: %s" % sorted(foreign))
        print("imports:", " ".join(sorted(dlls)))

    def test_first_icon_group_is_the_program_icon(self):
        listing = run("wrestool", "-l", "-t14", EXE).decode()
        names = re.findall(r"--name='?([^' ]+)'?", listing)
        self.assertTrue(names, listing)
        self.assertEqual(names[0], "AAAA_MAINICON", listing)
        # The group names its images: one, 32x32 at 24 bits, whose bytes are
        # the icon file's image.
        group = resource(14, "AAAA_MAINICON")
        reserved, kind, count = struct.unpack_from("<HHH", group, 0)
        self.assertEqual((kind, count), (1, 1), "the group holds %d images" % count)
        width, height, _, _, _, bits, size, image_id = struct.unpack_from("<BBBBHHIH", group, 6)
        self.assertEqual((width, height, bits), (32, 32, 24))
        with open(ICON, "rb") as f:
            ico = f.read()
        self.assertEqual(size, len(ico) - 22)
        self.assertEqual(resource(3, str(image_id)), ico[22:], "the icon's image differs from %s" % ICON)

    def test_version_record(self):
        strings = pe_resources.version_strings(EXE)
        expected = {
            "ProductName": "Corvane",
            "InternalName": "Corvane",
            "FileDescription": "Corvane",
            "FileVersion": VERSION,
            "ProductVersion": VERSION,
            "OriginalFilename": "corvane.exe",
        }
        for key, value in expected.items():
            self.assertEqual(strings.get(key), value, "%s in %s" % (key, strings))

    def test_manifest_declares_dpi_awareness(self):
        manifest = resource(24).decode("utf-8-sig")
        self.assertRegex(manifest, r"<dpiAwareness[^>]*>\s*PerMonitorV2")
        self.assertRegex(manifest, r"<dpiAware[^>]*>\s*true")
        # Common controls 6: themed controls.
        self.assertIn('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', manifest)


if __name__ == "__main__":
    unittest.main(verbosity=2)
