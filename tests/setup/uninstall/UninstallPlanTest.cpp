// What the uninstall plan makes of setup.log: the order of a log as setup writes it,
// and the entries it refuses in damaged, hand-edited and hostile logs.
#include "InstallLog.h"
#include "TestFolder.h"
#include "UninstallPlan.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// A machine of the 9x family: the Start menu lies in the Windows folder.
PlanContext Context()
{
    PlanContext context;
    context.logPath = "C:\\Apps\\Tool\\setup.log";
    context.uninstallerPath = "C:\\Apps\\Tool\\uninstall.exe";
    context.closedFolders = {"C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM"};
    context.allowedInsideClosed = {"C:\\WINDOWS\\Start Menu\\Programs", "C:\\WINDOWS\\Desktop"};
    context.keptFolders = {"C:\\WINDOWS\\Start Menu\\Programs", "C:\\WINDOWS\\Desktop", "C:\\Program Files",
                           "C:\\WINDOWS\\TEMP"};
    return context;
}

std::vector<std::string> Described(const UninstallPlan& plan)
{
    std::vector<std::string> lines;
    const std::string text = DescribePlan(plan);
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(UninstallPlan, LogAsSetupWritesItIsUndoneInOrderWithTheLogAndTheUninstallerLast)
{
    // The text as a run records it, in a folder of the test's own (the log writes
    // itself there when it ends).
    TestFolder folder;
    const std::string app = folder.Path();
    InstallLog real(app + "\\setup.log", false);
    real.RecordApplicationFile(app + "\\setup.log");
    real.RecordCommon("Application_Name=Tool");
    real.RecordCommon("Title=Remove %ProductName%");
    real.RecordRun("BeforeUninstall=" + app + "\\stop.exe,/quiet");
    real.RecordFolder(app);
    real.RecordFile(app + "\\stop.exe");
    real.RecordFile(app + "\\uninstall.exe");
    real.SetCategory(CategoryShared);
    real.RecordFolder("C:\\Common\\Maker");
    real.RecordFile("C:\\Common\\Maker\\shared.dll");
    real.RecordLibrary("C:\\Common\\Maker\\shared.dll");
    real.SetCategory(CategorySystem);
    real.RecordFile("C:\\WINDOWS\\SYSTEM\\tool.dll");
    real.RecordKey("HKLM,SOFTWARE\\Tool");
    real.RecordKey("HKLM,SOFTWARE\\Tool\\Settings");
    real.RecordFolder("C:\\WINDOWS\\Start Menu\\Programs\\Tool");
    real.RecordApplicationFile("C:\\WINDOWS\\Start Menu\\Programs\\Tool\\Tool.lnk");
    PlanContext context = Context();
    context.logPath = app + "\\setup.log";
    context.uninstallerPath = app + "\\uninstall.exe";
    const UninstallPlan plan = PlanUninstall(real.Text(), context);
    EXPECT_TRUE(plan.hasLog);
    EXPECT_EQ("Tool", plan.productName);
    EXPECT_EQ("Remove Tool", plan.Text("Title", "x"));
    EXPECT_EQ("fallback Tool", plan.Text("Missing", "fallback %ProductName%"));
    EXPECT_EQ((std::vector<std::string>{
                  "run " + app + "\\stop.exe,/quiet",
                  "unregister C:\\Common\\Maker\\shared.dll",
                  "remove-key HKLM,SOFTWARE\\Tool\\Settings",
                  "remove-key HKLM,SOFTWARE\\Tool",
                  "release-shared C:\\Common\\Maker\\shared.dll",
                  "remove-file C:\\WINDOWS\\Start Menu\\Programs\\Tool\\Tool.lnk",
                  "remove-file " + app + "\\stop.exe",
                  "remove-folder C:\\WINDOWS\\Start Menu\\Programs\\Tool",
                  "remove-folder C:\\Common\\Maker",
                  "remove-log " + app + "\\setup.log",
                  "remove-self " + app + "\\uninstall.exe",
                  "remove-folder " + app,
                  "refused [STDFILES] C:\\WINDOWS\\SYSTEM\\tool.dll: a file in the Windows folder",
              }),
              Described(plan));
}

struct RefusedCase {
    const char* section;
    const char* entry;
    const char* reason;  // null: the entry is accepted
};

// Each entry alone in its section of an otherwise empty log.
TEST(UninstallPlan, EntriesOutsideWhatAnInstallationMakesAreRefusedAndReported)
{
    const RefusedCase cases[] = {
        {"REGENTRY", "HKLM,SOFTWARE", "a key the system shares"},
        {"REGENTRY", "HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData", "a key the system shares"},
        {"REGENTRY", "HKLM,SOFTWARE\\Oltrane", "a key the system shares"},
        {"REGENTRY", "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "a key the system shares"},
        {"REGENTRY", "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts", "a key the system shares"},
        {"REGENTRY", "HKLM,software\\microsoft\\windows\\currentversion\\shareddlls", "a key the system shares"},
        {"REGENTRY", "HKLM,SOFTWARE\\Classes", "a key the system shares"},
        {"REGENTRY", "HKLM,SOFTWARE\\Classes\\CLSID", "a key the system shares"},
        {"REGENTRY", "HKCR,CLSID", "a key the system shares"},
        {"REGENTRY", "HKCR,.exe", "a key the system shares"},
        {"REGENTRY", "HKCR,*\\shell", "a key the system shares"},
        {"REGENTRY", "HKU,S-1-5-21-1", "a key the system shares"},
        {"REGENTRY", "HKLM,", "a registry root"},
        {"REGENTRY", "HKCU", "not a registry key"},
        {"REGENTRY", "HKXX,Software\\Tool", "an unknown registry root"},
        {"REGENTRY", "hklm,Software\\Tool", "an unknown registry root"},
        {"REGENTRY", "HKLM,Software\\\\Tool", "an empty part of a key"},
        {"REGENTRY", "HKLM,SOFTWARE\\Tool", nullptr},
        {"REGENTRY", "HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co", nullptr},
        {"REGENTRY", "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool", nullptr},
        {"REGENTRY", "HKCR,.tool", nullptr},
        {"REGENTRY", "HKCR,CLSID\\{00000000-1111-2222-3333-444444444444}", nullptr},
        {"REGENTRY", "HKCU,Software\\Classes\\Tool.Document", nullptr},
        // A value the installation added to a key that was there; never one of the
        // system's or a user's settings.
        {"REGVALUES", "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run,Tool", nullptr},
        {"REGVALUES", "HKCU,Software\\Maker&comma; Inc,Tool&comma; path", nullptr},
        {"REGVALUES", "HKCR,txtfile\\shell\\open\\command,(Default)", nullptr},
        {"REGVALUES", "HKCU,Environment,Path", "a value of the system's settings"},
        {"REGVALUES", "HKU,S-1-5-21-1\\Environment,TEMP", "a value of the system's settings"},
        {"REGVALUES", "HKLM,SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment,Path",
         "a value of the system's settings"},
        {"REGVALUES", "HKLM,SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-18,ProfileImagePath",
         "a value of the system's settings"},
        {"REGVALUES", "HKCU,Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders,Personal",
         "a value of the system's settings"},
        {"REGVALUES", "HKLM,SOFTWARE\\Tool", "not a registry value"},
        {"REGVALUES", "HKXX,SOFTWARE\\Tool,Name", "an unknown registry root"},
        {"REGVALUES", "HKLM,SOFTWARE\\\\Tool,Name", "an empty part of a key"},
        // A section or key the installation added to an INI file; the file is held to
        // the rules of a file.
        {"INIENTRIES", "C:\\Apps\\tools.ini,Tool,Path", nullptr},
        {"INIENTRIES", "C:\\Apps\\tools.ini,Tool", nullptr},
        {"INIENTRIES", "C:\\WINDOWS\\system.ini,boot,shell", "a file in the Windows folder"},
        {"INIENTRIES", "C:\\Apps\\..\\WINDOWS\\win.ini,windows,load", "an empty, \".\" or \"..\" part"},
        {"INIENTRIES", "tools.ini,Tool,Path", "not a full path"},
        {"INIENTRIES", "C:\\Apps\\tools.ini", "not an INI section or key"},
        {"INIENTRIES", "C:\\Apps\\tools.ini,Bad]Section", "not an INI section or key"},
        {"INIENTRIES", "C:\\Apps\\tools.ini,Tool,Key=Value", "not an INI section or key"},
        {"REGENTRY", "HKU,S-1-5-21-1\\Software\\Tool", nullptr},
        {"APPFILES", "..\\..\\WINDOWS\\win.ini", "not a full path"},
        {"APPFILES", "C:\\Apps\\Tool\\..\\..\\WINDOWS\\win.ini", "an empty, \".\" or \"..\" part"},
        {"APPFILES", "C:\\Apps\\.\\Tool\\a.exe", "an empty, \".\" or \"..\" part"},
        {"APPFILES", "C:\\Apps\\\\a.exe", "an empty, \".\" or \"..\" part"},
        {"APPFILES", "Tool\\a.exe", "not a full path"},
        {"APPFILES", "C:a.exe", "not a full path"},
        {"APPFILES", "C:\\", "a drive or share root"},
        {"APPFILES", "\\\\server\\share", "a drive or share root"},
        {"APPFILES", "\\\\server\\share\\", "a drive or share root"},
        {"APPFILES", "C:\\WINDOWS\\win.ini", "a file in the Windows folder"},
        {"APPFILES", "c:\\windows\\system\\kernel32.dll", "a file in the Windows folder"},
        {"APPFILES", "C:\\WINDOWS.\\win.ini", "a part that ends with a dot or a blank"},
        {"APPFILES", "C:\\WINDOW~1\\win.ini", "a short name"},
        {"APPFILES", "C:\\Apps\\a?.exe", "characters a file name cannot have"},
        // The system reads these as devices, whatever their folder and extension.
        {"APPFILES", "C:\\Prn.ini", "a device name"},
        {"APPFILES", "C:\\Apps\\com1 .log", "a device name"},
        {"APPFILES", "C:\\Apps\\CONOUT$", "a device name"},
        {"APPFOLDERS", "C:\\Apps\\aux.x\\Tool", "a device name"},
        {"APPFILES", "C:\\Apps\\conx.txt", nullptr},
        {"APPFILES", "C:\\Apps\\com10", nullptr},
        {"APPFILES", "C:\\Apps\\a\x01.exe", "characters a file name cannot have"},
        {"APPFILES", "C:\\Program Files", "a folder the system keeps"},
        {"APPFILES", "\\\\server\\share\\Tool\\a.exe", nullptr},
        {"APPFILES", "C:\\WINDOWS\\Desktop\\Tool.lnk", nullptr},
        {"APPFOLDERS", "C:\\WINDOWS", "a folder the system keeps"},
        {"APPFOLDERS", "C:\\WINDOWS\\Start Menu", "a folder the system keeps"},
        {"APPFOLDERS", "C:\\WINDOWS\\Start Menu\\Programs", "a folder the system keeps"},
        {"APPFOLDERS", "C:\\WINDOWS\\Fonts", "a folder in the Windows folder"},
        {"APPFOLDERS", "C:\\Program Files", "a folder the system keeps"},
        {"APPFOLDERS", "C:\\", "a drive or share root"},
        {"APPFOLDERS", "C:\\WINDOWS\\Start Menu\\Programs\\Tool", nullptr},
        {"APPDIR", "C:\\Program Files\\Tool", nullptr},
        {"REGDLLS", "C:\\Apps\\Other\\lib.dll", "a library the installation did not install"},
        {"REGDLLS", "C:\\WINDOWS\\SYSTEM\\shell32.dll", "a file in the Windows folder"},
        {"RUNAPPS", "BeforeUninstall=C:\\WINDOWS\\command.com,/c del C:\\*.*", "a program the installation did not install"},
        {"RUNAPPS", "BeforeUninstall=\"C:\\Apps\\Other\\x.exe\",", "a program the installation did not install"},
        {"RUNAPPS", "Junk", "not a program to run before uninstalling"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.entry);
        const std::string text = "[COMMON]\r\n[" + std::string(c.section) + "]\r\n" + c.entry + "\r\n";
        const UninstallPlan plan = PlanUninstall(text, Context());
        if (c.reason) {
            EXPECT_TRUE(plan.steps.empty()) << DescribePlan(plan);
            ASSERT_EQ(1u, plan.refused.size());
            EXPECT_EQ(c.section, plan.refused[0].section);
            EXPECT_EQ(c.entry, plan.refused[0].entry);
            EXPECT_EQ(c.reason, plan.refused[0].reason);
        } else {
            EXPECT_EQ(1u, plan.steps.size()) << DescribePlan(plan);
            EXPECT_TRUE(plan.refused.empty()) << DescribePlan(plan);
        }
    }
}

TEST(UninstallPlan, ProgramsAndLibrariesRunOnlyWhenTheLogInstalledThem)
{
    const std::string text =
        "[COMMON]\r\n[APPFILES]\r\nC:\\Apps\\Tool\\stop.exe\r\nC:\\Apps\\Tool\\lib.dll\r\n"
        "[REGDLLS]\r\nC:\\Apps\\Tool\\LIB.DLL\r\n[RUNAPPS]\r\nBeforeUninstall=\"C:\\Apps\\Tool\\stop.exe\",/x,,0\r\n";
    const std::vector<std::string> steps = Described(PlanUninstall(text, Context()));
    ASSERT_EQ(4u, steps.size());
    EXPECT_EQ("run \"C:\\Apps\\Tool\\stop.exe\",/x,,0", steps[0]);
    EXPECT_EQ("unregister C:\\Apps\\Tool\\LIB.DLL", steps[1]);
}

TEST(UninstallPlan, DamagedLogsPlanNoMoreThanTheirGoodEntries)
{
    // Nothing of a log: no plan at all.
    for (const std::string& text : {std::string(), std::string("garbage\r\nmore"), std::string(70000, '\xFF')}) {
        const UninstallPlan plan = PlanUninstall(text, Context());
        EXPECT_FALSE(plan.hasLog);
        EXPECT_TRUE(plan.steps.empty());
    }
    // Sections missing, junk around the good entries, LF line ends, a shared file
    // counted by two records: released twice, everything else once.
    const std::string partial =
        "junk before\n[APPFILES]\n\x01\x02junk\nC:\\Apps\\Tool\\a.exe\nC:\\apps\\tool\\A.EXE\n"
        "[SHAREDFILES]\nC:\\Common\\s.dll\nC:\\Common\\s.dll\n[APPDIR]\nC:\\Apps\\Tool\nrubbish";
    const UninstallPlan plan = PlanUninstall(partial, Context());
    EXPECT_TRUE(plan.hasLog);
    EXPECT_EQ((std::vector<std::string>{"release-shared C:\\Common\\s.dll", "release-shared C:\\Common\\s.dll",
                                        "remove-file C:\\Apps\\Tool\\a.exe", "remove-folder C:\\Apps\\Tool",
                                        "refused [APPFILES] \x01\x02junk: not a full path"}),
              Described(plan));

    // Ten thousand hostile entries are all refused and nothing is planned.
    std::string many = "[COMMON]\r\n[APPFILES]\r\n";
    for (int i = 0; i < 10000; ++i)
        many += "C:\\WINDOWS\\SYSTEM\\file" + std::to_string(i) + ".dll\r\n";
    many += "[REGENTRY]\r\n";
    for (int i = 0; i < 10000; ++i)
        many += "HKLM,SOFTWARE\\Microsoft\\Key" + std::to_string(i) + "\r\n";
    const UninstallPlan hostile = PlanUninstall(many, Context());
    EXPECT_TRUE(hostile.steps.empty());
    EXPECT_EQ(20000u, hostile.refused.size());
}

}  // namespace
