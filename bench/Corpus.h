#pragma once
// Real pages written by other programs, read where they lie in the shared folder of real files
// (shared/corpus beside the project's root, or beside a folder further up for a checkout kept in
// a subfolder), never copied into the project. The environment variable OSTREL_CORPUS names
// another folder. A benchmark skips a missing file with a note.

#include <cstdlib>
#include <string>
#include <sys/stat.h>

inline bool IsFolder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The folder of the real files; the nearest candidate when none is there.
inline std::string CorpusFolder()
{
    const char* given = std::getenv("OSTREL_CORPUS");
    if (given != nullptr && *given != '\0')
        return given;
    const std::string nearest = std::string(OSTREL_SOURCE_DIR) + "/../shared/corpus";
    for (std::string folder = OSTREL_SOURCE_DIR; !folder.empty();) {
        folder.erase(folder.find_last_of('/'));
        if (IsFolder(folder + "/shared/corpus"))
            return folder + "/shared/corpus";
    }
    return nearest;
}

// The path of the named file, or an empty string when it is not there.
inline std::string CorpusFile(const std::string& name)
{
    const std::string path = CorpusFolder() + "/" + name;
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? path : std::string();
}

inline std::string MissingCorpusFileNote(const std::string& name)
{
    return "skipped " + name + ": not found in " + CorpusFolder()
           + " (OSTREL_CORPUS names the folder of the real files)";
}
