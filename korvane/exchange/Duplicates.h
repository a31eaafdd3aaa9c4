// Links whose address another link also has.
#pragma once
#include "LinkRecord.h"
#include "Listing.h"
#include <string>
#include <string_view>

// The address as duplicates are compared: scheme and host in lower case, a default port
// (80 for http, 443 for https, 21 for ftp) left out, and a single "/" right after the host
// left out. Everything else stays as written.
std::string SameAddressKey(std::string_view url);
// Whether SameAddressKey(url) is url itself, found without making it.
bool IsOwnAddressKey(std::string_view url);

// Every link whose address (by SameAddressKey) another link also has, grouped by address and
// the groups sorted by it; within a group in list order.
TRecordRefs FindDuplicates(const TLinkList& list);
