#pragma once
// CPageNamespace: the PAGE namespace a layout is written in. A namespace is a host, written with
// its scheme ("http://name" or "https://name", optionally with a port), then the path
// "/PAGE/gts/pagecontent/" and the version. Other PAGE tools recognise a file by its namespace,
// so a layout read from PAGE is written back with the host of its file; every other layout gets
// the new-document host: the host the site configured, else the host of the last PAGE file the
// editor read, else the built-in host of PAGE_NAMESPACE_BASE.
//
// The new-document hosts are process-wide and guarded: the loading threads note the hosts they
// read while the GUI thread and the backup worker write.

#include "foundation/UniString.h"

namespace Ostrel {

class CPageNamespace
{
public:
    CPageNamespace() = delete;

    // host + "/PAGE/gts/pagecontent/" + version.
    static CUniString Make(const CUniString& host, const CUniString& version);
    // The host, with its scheme, of "http(s)://<host>/PAGE/gts/pagecontent/<anything>"; empty
    // for any other text.
    static CUniString HostOf(const CUniString& nameSpace);
    // The host of the start-up file's setting: "name", "name:port" (taken as http) or either
    // after "http://" or "https://", a trailing '/' allowed. Empty for an empty setting; valid is
    // set false for a setting that is no such host (and the result is then empty too).
    static CUniString HostOfSetting(const CUniString& setting, bool* valid);
    static CUniString GetBuiltInHost();

    // Configures the host of the "namespaceHost" key of the start-up file's "page" section (a
    // missing file or key configures none). False, with none configured and the key's text in
    // setting, when the key holds no host.
    static bool ConfigureFromStartUpFile(const CUniString& iniFile, CUniString* setting);
    // The site's host for new documents; empty: none configured.
    static void SetConfiguredHost(const CUniString& host);
    static CUniString GetConfiguredHost();
    // The host of the last PAGE file the editor read; empty: none yet.
    static void SetLastReadHost(const CUniString& host);
    static CUniString GetLastReadHost();
    // The configured host, else the last one read, else the built-in one.
    static CUniString GetNewDocumentHost();
};

} // namespace Ostrel
