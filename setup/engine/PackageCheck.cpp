// The checks setup makes before it installs anything.
#include "PackageCheck.h"

#include "SetupConfig.h"

#include <cctype>

FileErrorCode TargetFolderProblem(const std::string& folder)
{
    if (folder.find(',') != std::string::npos)
        return FileErrorCommaInFolder;
    size_t rest = std::string::npos;
    if (folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':' &&
        folder[2] == '\\') {
        rest = 3;
    } else if (folder.compare(0, 2, "\\\\") == 0) {
        size_t server = folder.find('\\', 2);
        size_t share = server == std::string::npos ? std::string::npos : folder.find('\\', server + 1);
        if (server != std::string::npos && server > 2 && share != std::string::npos && share > server + 1)
            rest = share + 1;
    }
    if (rest == std::string::npos || rest >= folder.size() || folder[rest] == '\\')
        return FileErrorNotFullPath;
    return FileErrorNone;
}

void CheckProduct(SetupConfig& config)
{
    const struct {
        const char* key;
        std::string value;
    } required[] = {
        {"ProductName", config.GetProductName()},
        {"CompanyName", config.GetCompanyName()},
        {"ProductVersion", config.GetProductVersion()},
    };
    for (const auto& value : required) {
        if (value.value.empty())
            throw FileException(std::string("Setup.ini [GENERAL_INFO] ") + value.key, FileErrorMissingValue);
    }
}

void CheckTargetFolder(SetupConfig& config)
{
    if (config.IsPageEnabled(PageTargetDirectory))
        return;
    const std::string appDir = config.GetAppDir();
    FileErrorCode problem = TargetFolderProblem(appDir);
    if (problem != FileErrorNone)
        throw FileException(appDir, problem);
}
