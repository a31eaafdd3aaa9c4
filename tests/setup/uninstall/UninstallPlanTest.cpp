// What the uninstall plan makes of setup.log: the order of a log as setup writes it,
// and the entries it refuses in damaged, hand-edited and hostile logs.
#include "InstallLog.h"
#include "Sha256.h"
#include "TestFolder.h"
#include "UninstallPlan.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

namespace {

// A machine of the 9x family: the Start menu lies in the Windows folder.
PlanContext Context()
{
    PlanContext context;
    context.logPath = "C:\\Apps\\Tool\\setup.log";
    context.uninstallerPath = "C:\\Apps\\Tool\\uninstall.exe";
    context.closedFolders = {"C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM"};
    context.countedInsideClosed = {"C:\\WINDOWS\\SYSTEM"};
    context.allowedInsideClosed = {"C:\\WINDOWS\\Start Menu\\Programs", "C:\\WINDOWS\\Desktop"};
    context.keptFolders = {"C:\\WINDOWS\\Start Menu\\Programs", "C:\\WINDOWS\\Desktop", "C:\\Program Files",
                           "C:\\WINDOWS\\TEMP"};
    return context;
}

// The context of a machine on which setup kept the digest of text: the log is its own.
PlanContext Trusting(const std::string& text, PlanContext context = Context())
{
    context.logDigests = {"0000", Sha256Hex(text)};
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
    real.RecordKey("HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool");
    real.RecordKey("HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co");
    real.RecordKey("HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co\\Tool");
    real.RecordKey("HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co\\Tool\\1.0");
    real.RecordFolder("C:\\WINDOWS\\Start Menu\\Programs\\Tool");
    real.RecordApplicationFile("C:\\WINDOWS\\Start Menu\\Programs\\Tool\\Tool.lnk");
    PlanContext context = Trusting(real.Text());
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    context.keptFolders.push_back(WithoutTrailingBackslash(temp));
    context.logPath = app + "\\setup.log";
    context.uninstallerPath = app + "\\uninstall.exe";
    const UninstallPlan plan = PlanUninstall(real.Text(), context);
    EXPECT_TRUE(plan.logMatches);
    EXPECT_TRUE(plan.hasLog);
    EXPECT_EQ("Tool", plan.productName);
    EXPECT_EQ("Remove Tool", plan.Text("Title", "x"));
    EXPECT_EQ("fallback Tool", plan.Text("Missing", "fallback %ProductName%"));
    // The uninstall entry and the UserData key go after everything else but the
    // uninstaller, so that an uninstall ended early can be run again from the entry;
    // the installer's own keys above the product's then go when they are empty.
    EXPECT_EQ((std::vector<std::string>{
                  "trust all: setup.log is as setup wrote it",
                  "run " + app + "\\stop.exe,/quiet",
                  "unregister C:\\Common\\Maker\\shared.dll",
                  "remove-key HKLM,SOFTWARE\\Tool\\Settings",
                  "remove-key HKLM,SOFTWARE\\Tool",
                  "release-shared C:\\Common\\Maker\\shared.dll",
                  "release-shared C:\\WINDOWS\\SYSTEM\\tool.dll",
                  "remove-file C:\\WINDOWS\\Start Menu\\Programs\\Tool\\Tool.lnk",
                  "remove-file " + app + "\\stop.exe",
                  "remove-folder C:\\WINDOWS\\Start Menu\\Programs\\Tool",
                  "remove-folder C:\\Common\\Maker",
                  "remove-empty-folder C:\\Common",
                  "remove-log " + app + "\\setup.log",
                  "remove-key HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co\\Tool\\1.0",
                  "remove-key HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co\\Tool",
                  "remove-key HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co",
                  "remove-key HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool",
                  "remove-empty-key HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData",
                  "remove-empty-key HKLM,SOFTWARE\\Oltrane\\Instorra",
                  "remove-empty-key HKLM,SOFTWARE\\Oltrane",
                  "remove-self " + app + "\\uninstall.exe",
                  "remove-folder " + app,
              }),
              Described(plan));
}

struct RefusedCase {
    const char* section;
    const char* entry;
    const char* reason;  // null: the entry is accepted
};

// Each entry alone in its section of an otherwise empty log, which setup wrote: these
// rules hold for every log, whatever its digest.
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
        {"REGVALUES", "HKCR,Other.Document\\shell\\open\\command,(Default)", nullptr},
        {"REGVALUES", "HKCR,txtfile\\shell\\open\\command,(Default)", "a value of a class the system shares"},
        {"REGVALUES", "HKLM,SOFTWARE\\Classes\\.txt,Content Type", "a value of a class the system shares"},
        {"REGVALUES", "HKLM,SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon,Shell",
         "a value of the system's settings"},
        {"REGVALUES", "HKLM,SAM\\SAM,Tool", "a value of the system's settings"},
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
        // The system's own keys, at any depth.
        {"REGENTRY", "HKLM,SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", "a key the system keeps"},
        {"REGENTRY", "HKLM,system\\CurrentControlSet\\Services\\Tool", "a key the system keeps"},
        {"REGENTRY", "HKLM,SAM\\SAM\\Domains", "a key the system keeps"},
        {"REGENTRY", "HKLM,SECURITY\\Policy", "a key the system keeps"},
        {"REGENTRY", "HKLM,SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-1", "a key the system keeps"},
        {"REGENTRY", "HKCU,Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", "a key the system keeps"},
        {"REGENTRY", "HKU,S-1-5-21-1\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\x", "a key the system keeps"},
        {"REGENTRY", "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Tool", nullptr},
        // Classes: the system's never, another's only when the log made the class.
        {"REGENTRY", "HKCR,txtfile\\shell\\open\\command", "a key the system shares"},
        {"REGENTRY", "HKLM,SOFTWARE\\Classes\\.txt\\ShellNew", "a key the system shares"},
        {"REGENTRY", "HKCR,Other.Document\\shell\\open", "a class the installation did not create"},
        {"REGENTRY", "HKCU,Software\\Classes\\Other.Document\\shell", "a class the installation did not create"},
        {"REGENTRY", "HKCR,CLSID\\{00000000-1111-2222-3333-444444444444}\\InprocServer32", "a class the installation did not create"},
        {"REGENTRY", "HKCR,*\\shell\\Other", nullptr},
        {"REGENTRY", "HKCR,*\\shell\\Other\\command", "a class the installation did not create"},
        {"APPFILES", "..\\..\\WINDOWS\\win.ini", "not a full path"},
        {"APPFILES", "C:\\Apps\\Tool\\..\\..\\WINDOWS\\win.ini", "an empty, \".\" or \"..\" part"},
        {"APPFILES", "C:\\Apps\\.\\Tool\\a.exe", "an empty, \".\" or \"..\" part"},
        {"APPFILES", "C:\\Apps\\\\a.exe", "an empty, \".\" or \"..\" part"},
        {"APPFILES", "Tool\\a.exe", "not a full path"},
        {"APPFILES", "C:a.exe", "not a full path"},
        {"APPFILES", "C:\\", "a drive or share root"},
        {"APPFILES", "\\\\server\\share", "a network or device path"},
        {"APPFILES", "\\\\server\\share\\", "a network or device path"},
        // The Windows folder by another name.
        {"APPFILES", "\\\\localhost\\C$\\WINDOWS\\win.ini", "a network or device path"},
        {"APPFILES", "\\\\?\\C:\\Apps\\Tool\\a.exe", "a network or device path"},
        {"APPFILES", "\\\\.\\PhysicalDrive0", "a network or device path"},
        {"APPFOLDERS", "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\Tool", "a network or device path"},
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
        {"APPFILES", "\\\\server\\share\\Tool\\a.exe", "a network or device path"},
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
        // A counted file in the system folder is released through its count.
        {"STDFILES", "C:\\WINDOWS\\SYSTEM\\tool.dll", nullptr},
        {"SHAREDFILES", "C:\\WINDOWS\\SYSTEM\\tool.dll", nullptr},
        {"STDFILES", "C:\\WINDOWS\\tool.dll", "a file in the Windows folder"},
        {"APPFILES", "C:\\WINDOWS\\SYSTEM\\tool.dll", "a file in the Windows folder"},
        {"RUNAPPS", "BeforeUninstall=C:\\WINDOWS\\command.com,/c del C:\\*.*", "a program the installation did not install"},
        {"RUNAPPS", "BeforeUninstall=\"C:\\Apps\\Other\\x.exe\",", "a program the installation did not install"},
        {"RUNAPPS", "Junk", "not a program to run before uninstalling"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.entry);
        const std::string text = "[COMMON]\r\n[" + std::string(c.section) + "]\r\n" + c.entry + "\r\n";
        const UninstallPlan plan = PlanUninstall(text, Trusting(text));
        if (c.reason) {
            EXPECT_TRUE(plan.steps.empty()) << DescribePlan(plan);
            ASSERT_EQ(1u, plan.refused.size());
            EXPECT_EQ(c.section, plan.refused[0].section);
            EXPECT_EQ(c.entry, plan.refused[0].entry);
            EXPECT_EQ(c.reason, plan.refused[0].reason);
        } else {
            // A UserData level takes the installer's own keys with it when they are empty.
            const size_t steps = std::count_if(plan.steps.begin(), plan.steps.end(), [](const PlanStep& step) {
                return step.kind != StepKind::RemoveEmptyKey;
            });
            EXPECT_EQ(1u, steps) << DescribePlan(plan);
            EXPECT_TRUE(plan.refused.empty()) << DescribePlan(plan);
        }
    }
}

// The log of Tool as setup wrote it, installed into C:\Apps\Tool with its program group.
const char kToolLog[] =
    "[COMMON]\r\nApplication_Name=Tool\r\n"
    "[SHAREDFILES]\r\nC:\\Common\\Maker\\shared.dll\r\n"
    "[STDFILES]\r\n"
    "[APPFILES]\r\nC:\\WINDOWS\\Start Menu\\Programs\\Tool\\Tool.lnk\r\nC:\\Apps\\Tool\\tool.exe\r\n"
    "C:\\Apps\\Tool\\uninstall.exe\r\nC:\\Apps\\Tool\\setup.log\r\n"
    "[APPFOLDERS]\r\nC:\\WINDOWS\\Start Menu\\Programs\\Tool\r\nC:\\Common\\Maker\r\n"
    "[APPDIR]\r\nC:\\Apps\\Tool\r\n"
    "[REGENTRY]\r\nHKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co\\Tool\\1.0\r\n"
    "HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co\\Tool\r\nHKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co\r\n"
    "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool\r\nHKCR,Tool.Document\r\nHKLM,SOFTWARE\\Tool\r\n"
    "[REGDLLS]\r\n[RUNAPPS]\r\n"
    "[INIENTRIES]\r\nC:\\Apps\\Tool\\tool.ini,Extra,Path\r\nC:\\Common\\Maker\\maker.ini,Tool,Path\r\n"
    "[REGVALUES]\r\nHKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run,Tool\r\n";

// The machine Tool was installed on: the digest of its log, its target folder and
// program group from its UserData key, and the keys setup wrote for it.
PlanContext ToolMachine()
{
    PlanContext context = Trusting(kToolLog);
    context.trustedFolders = {"C:\\Apps\\Tool", "C:\\WINDOWS\\Start Menu\\Programs\\Tool"};
    context.ownKeys = {"HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co\\Tool\\1.0",
                       "HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co\\Tool",
                       "HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co",
                       "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool"};
    return context;
}

bool Holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(UninstallPlan, ALogThatMatchesItsDigestIsTakenWhole)
{
    const std::vector<std::string> plan = Described(PlanUninstall(kToolLog, ToolMachine()));
    EXPECT_EQ("trust all: setup.log is as setup wrote it", plan.front());
    for (const char* step : {"release-shared C:\\Common\\Maker\\shared.dll", "remove-key HKLM,SOFTWARE\\Tool",
                             "remove-key HKCR,Tool.Document", "remove-folder C:\\Common\\Maker",
                             "remove-ini-entry C:\\Common\\Maker\\maker.ini,Tool,Path",
                             "remove-value HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run,Tool"})
        EXPECT_TRUE(Holds(plan, step)) << step;
    for (const std::string& line : plan)
        EXPECT_EQ(std::string::npos, line.find("refused")) << line;
}

struct TamperCase {
    const char* section;
    const char* added;     // the line someone added at the top of the section
    const char* expected;  // the plan's line for it: a step, or "refused: reason"
};

// Lines added to the log: the digest no longer matches, so only what lies in the
// target folder and the program group, and the keys setup writes for itself, are
// taken; the rules for every log still hold there.
TEST(UninstallPlan, AChangedLogIsTrustedOnlyInTheTargetFolderTheProgramGroupAndSetupsOwnKeys)
{
    const std::string outside = "outside the target folder and program group, and setup.log was changed";
    const std::string notOwn = "not a key setup writes for itself, and setup.log was changed";
    const std::string valueNotOwn = "not in a key setup writes for itself, and setup.log was changed";
    const TamperCase cases[] = {
        {"APPFILES", "C:\\Apps\\Tool\\Data\\notes.txt", "remove-file C:\\Apps\\Tool\\Data\\notes.txt"},
        {"APPFOLDERS", "C:\\WINDOWS\\Start Menu\\Programs\\Tool\\Extra",
         "remove-folder C:\\WINDOWS\\Start Menu\\Programs\\Tool\\Extra"},
        {"SHAREDFILES", "C:\\Apps\\Tool\\own.dll", "release-shared C:\\Apps\\Tool\\own.dll"},
        {"REGENTRY", "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool",
         "remove-key HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool"},
        // A user's documents, data of all users, the Public folder, the folder above.
        {"APPFILES", "C:\\Users\\Bob\\Documents\\thesis.doc", "refused: outside"},
        {"APPFILES", "C:\\ProgramData\\Maker\\settings.ini", "refused: outside"},
        {"APPFILES", "C:\\Users\\Public\\Documents\\shared.doc", "refused: outside"},
        {"APPDIR", "C:\\Apps", "refused: outside"},
        {"APPFOLDERS", "C:\\WINDOWS\\Start Menu\\Programs\\Tools of others", "refused: outside"},
        {"SHAREDFILES", "C:\\WINDOWS\\SYSTEM\\msvcrt.dll", "refused: outside"},
        {"REGDLLS", "C:\\Users\\Bob\\Downloads\\evil.dll", "refused: outside"},
        {"REGENTRY", "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other", "refused: not own"},
        {"REGENTRY", "HKCU,Software\\Other", "refused: not own"},
        {"REGENTRY", "HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Other Co", "refused: not own"},
        {"RUNAPPS", "BeforeUninstall=C:\\Users\\Bob\\Downloads\\setup.exe,",
         "refused: a program the installation did not install"},
        // The rules of every log, inside the trusted folders too.
        {"APPFILES", "C:\\Apps\\Tool\\..\\Other\\a.exe", "refused: an empty, \".\" or \"..\" part"},
        {"APPFILES", "\\\\localhost\\C$\\Apps\\Tool\\a.exe", "refused: a network or device path"},
        {"REGENTRY", "HKLM,SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
         "refused: a key the system keeps"},
        {"REGENTRY", "HKCR,txtfile\\shell\\open\\command", "refused: a key the system shares"},
        // Values and INI entries: an INI file inside the trusted folders only, a value
        // only in setup's own keys; the protected keys whatever the log.
        {"INIENTRIES", "C:\\Apps\\Tool\\tool.ini,Extra", "remove-ini-entry C:\\Apps\\Tool\\tool.ini,Extra"},
        {"INIENTRIES", "C:\\Users\\Bob\\bob.ini,Mail,Server", "refused: outside"},
        {"INIENTRIES", "C:\\WINDOWS\\win.ini,windows,load", "refused: a file in the Windows folder"},
        {"REGVALUES", "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool,Comments",
         "remove-value HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool,Comments"},
        {"REGVALUES", "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce,Evil", "refused: value not own"},
        {"REGVALUES", "HKCU,Software\\Other,Setting", "refused: value not own"},
        {"REGVALUES", "HKCU,Environment,Path", "refused: a value of the system's settings"},
        {"REGVALUES", "HKCR,txtfile\\shell\\open\\command,(Default)", "refused: a value of a class the system shares"},
    };
    for (const TamperCase& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.added);
        std::string text = kToolLog;
        const std::string header = "[" + std::string(c.section) + "]\r\n";
        text.insert(text.find(header) + header.size(), std::string(c.added) + "\r\n");
        const UninstallPlan plan = PlanUninstall(text, ToolMachine());
        EXPECT_FALSE(plan.logMatches);
        const std::vector<std::string> lines = Described(plan);
        EXPECT_EQ("trust only: C:\\Apps\\Tool, C:\\WINDOWS\\Start Menu\\Programs\\Tool, setup's own keys: setup.log "
                  "does not match what setup wrote",
                  lines.front());
        std::string expected = c.expected;
        if (expected.compare(0, 9, "refused: ") == 0) {
            std::string reason = expected.substr(9);
            reason = reason == "outside" ? outside : reason == "not own" ? notOwn : reason == "value not own" ? valueNotOwn : reason;
            expected = "refused [" + std::string(c.section) + "] " + c.added + ": " + reason;
        }
        EXPECT_TRUE(Holds(lines, expected)) << expected << "\n" << DescribePlan(plan);
        // The log's own entries outside the trusted places are kept too; setup's keys go.
        EXPECT_TRUE(Holds(lines, "refused [REGENTRY] HKLM,SOFTWARE\\Tool: " + notOwn));
        EXPECT_TRUE(Holds(lines, "refused [SHAREDFILES] C:\\Common\\Maker\\shared.dll: " + outside));
        EXPECT_TRUE(Holds(lines, "remove-file C:\\Apps\\Tool\\tool.exe"));
        EXPECT_TRUE(Holds(lines, "remove-key HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co"));
        EXPECT_TRUE(Holds(lines, "remove-ini-entry C:\\Apps\\Tool\\tool.ini,Extra,Path"));
        EXPECT_TRUE(Holds(lines, "refused [INIENTRIES] C:\\Common\\Maker\\maker.ini,Tool,Path: " + outside));
        EXPECT_TRUE(Holds(lines, "refused [REGVALUES] HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run,Tool: " +
                                     valueNotOwn));
    }
}

// A shared file an earlier run gave its count up for (the machine's note in the entry)
// is not released again; its folder still goes when empty.
TEST(UninstallPlan, ASharedFileReleasedByAnEarlierRunIsNotReleasedAgain)
{
    PlanContext context = ToolMachine();
    context.releasedBefore = {"c:\\common\\maker\\SHARED.DLL"};
    const UninstallPlan plan = PlanUninstall(kToolLog, context);
    const std::vector<std::string> lines = Described(plan);
    EXPECT_FALSE(Holds(lines, "release-shared C:\\Common\\Maker\\shared.dll"));
    EXPECT_TRUE(Holds(lines, "remove-folder C:\\Common\\Maker"));
    EXPECT_TRUE(Holds(lines, "remove-empty-folder C:\\Common"));
    EXPECT_EQ(std::vector<std::string>{"C:\\Common\\Maker\\shared.dll"}, plan.releasedBefore);
    EXPECT_EQ("HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool", plan.releaseNotes);
}

// An uninstall ended after it removed the log has its uninstall entry still: run
// again from it, the uninstaller removes what the machine names for its folder.
TEST(UninstallPlan, WithoutALogTheKeysTheMachineNamesForTheFolderAndTheUninstallerGo)
{
    PlanContext context = ToolMachine();
    const UninstallPlan plan = PlanUninstall("", context);
    EXPECT_FALSE(plan.hasLog);
    EXPECT_EQ("Tool", plan.productName) << "named after its entry";
    EXPECT_EQ((std::vector<std::string>{
                  "trust only: C:\\Apps\\Tool, C:\\WINDOWS\\Start Menu\\Programs\\Tool, setup's own keys: setup.log "
                  "does not match what setup wrote",
                  "remove-key HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co\\Tool\\1.0",
                  "remove-key HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co\\Tool",
                  "remove-key HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Tool Co",
                  "remove-key HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool",
                  "remove-empty-key HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData",
                  "remove-empty-key HKLM,SOFTWARE\\Oltrane\\Instorra",
                  "remove-empty-key HKLM,SOFTWARE\\Oltrane",
                  "remove-self C:\\Apps\\Tool\\uninstall.exe",
                  "remove-folder C:\\Apps\\Tool",
              }),
              Described(plan));
    // Nothing the machine names: nothing at all.
    EXPECT_TRUE(PlanUninstall("", Context()).steps.empty());
}

TEST(UninstallPlan, ProgramsAndLibrariesRunOnlyWhenTheLogInstalledThem)
{
    const std::string text =
        "[COMMON]\r\n[APPFILES]\r\nC:\\Apps\\Tool\\stop.exe\r\nC:\\Apps\\Tool\\lib.dll\r\n"
        "[REGDLLS]\r\nC:\\Apps\\Tool\\LIB.DLL\r\n[RUNAPPS]\r\nBeforeUninstall=\"C:\\Apps\\Tool\\stop.exe\",/x,,0\r\n";
    const std::vector<std::string> steps = Described(PlanUninstall(text, Trusting(text)));
    ASSERT_EQ(5u, steps.size());
    EXPECT_EQ("run \"C:\\Apps\\Tool\\stop.exe\",/x,,0", steps[1]);
    EXPECT_EQ("unregister C:\\Apps\\Tool\\LIB.DLL", steps[2]);
}

TEST(UninstallPlan, DamagedLogsPlanNoMoreThanTheirGoodEntries)
{
    // Nothing of a log: no plan at all.
    for (const std::string& text : {std::string(), std::string("garbage\r\nmore"), std::string(70000, '\xFF')}) {
        const UninstallPlan plan = PlanUninstall(text, Context());
        EXPECT_FALSE(plan.hasLog);
        EXPECT_TRUE(plan.steps.empty());
    }
    // Sections missing, junk around the good entries, LF line ends, entries listed
    // twice: each is taken once (a shared file released twice would give up the count
    // another product holds).
    const std::string partial =
        "junk before\n[APPFILES]\n\x01\x02junk\nC:\\Apps\\Tool\\a.exe\nC:\\apps\\tool\\A.EXE\n"
        "[SHAREDFILES]\nC:\\Common\\s.dll\nC:\\Common\\s.dll\nc:\\common\\S.DLL\n[APPDIR]\nC:\\Apps\\Tool\nrubbish\n"
        "[RUNAPPS]\nBeforeUninstall=C:\\Apps\\Tool\\a.exe\nBeforeUninstall=C:\\Apps\\Tool\\a.exe\n";
    const UninstallPlan plan = PlanUninstall(partial, Trusting(partial));
    EXPECT_TRUE(plan.hasLog);
    EXPECT_EQ((std::vector<std::string>{"trust all: setup.log is as setup wrote it",
                                        "run C:\\Apps\\Tool\\a.exe", "release-shared C:\\Common\\s.dll",
                                        "remove-file C:\\Apps\\Tool\\a.exe", "remove-folder C:\\Apps\\Tool",
                                        "remove-empty-folder C:\\Common", "remove-empty-folder C:\\Apps",
                                        "refused [APPFILES] \x01\x02junk: not a full path",
                                        "refused [APPDIR] rubbish: not a full path"}),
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
