/*
 * Names the display adapters from kernel text files and answers the keep-awake request with a
 * message. graphicsAdapterNames starts with the models the NVIDIA driver reports, then walks the
 * PCI devices and adds a vendor name for the others. Files that cannot be read simply contribute
 * nothing.
 */
#include "Platform.h"

#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <string>

namespace platform {

void keepSystemAwake(bool on)
{
    static std::atomic<bool> told{false};
    // Testing "on" first keeps a switch-off from using up the single message; the exchange lets
    // one thread print it.
    if (on && !told.exchange(true))
        std::fprintf(stderr, "keep-awake: not available on this system; the screen saver may start\n");
}

static std::string firstLine(const std::string &path)
{
    std::ifstream file(path);
    std::string line;
    // A file that cannot be opened gives an empty line, which then matches no class or vendor.
    std::getline(file, line);
    return line;
}

// "Model:  GeForce GTX 1060" lines of the NVIDIA driver, one per adapter.
static std::vector<std::string> nvidiaModels()
{
    std::vector<std::string> models;
    const std::string root = "/proc/driver/nvidia/gpus";
    DIR *dir = ::opendir(root.c_str());
    if (!dir)
        return models;
    while (dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream info(root + "/" + entry->d_name + "/information");
        std::string line;
        while (std::getline(info, line)) {
            if (line.compare(0, 6, "Model:") == 0) {
                const size_t start = line.find_first_not_of(" \t", 6);
                if (start != std::string::npos)
                    models.push_back("NVIDIA " + line.substr(start));
                // One model per adapter: the rest of its file is not read.
                break;
            }
        }
    }
    ::closedir(dir);
    return models;
}

std::vector<std::string> graphicsAdapterNames()
{
    std::vector<std::string> names = nvidiaModels();
    // Taken before the loop adds names. Without driver models, two NVIDIA cards give two "NVIDIA"
    // entries; with them, the PCI entries are skipped and no card appears twice.
    const bool haveNvidiaModels = !names.empty();
    const std::string root = "/sys/bus/pci/devices";
    DIR *dir = ::opendir(root.c_str());
    if (!dir)
        return names;
    while (dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string base = root + "/" + entry->d_name;
        // PCI class 0x03xxxx: display controllers.
        if (firstLine(base + "/class").compare(0, 4, "0x03") != 0)
            continue;
        const std::string vendor = firstLine(base + "/vendor");
        if (vendor == "0x10de") {
            if (!haveNvidiaModels)
                names.push_back("NVIDIA");
        } else if (vendor == "0x1002") {
            names.push_back("AMD Radeon");
        } else if (vendor == "0x8086") {
            names.push_back("Intel");
        }
    }
    ::closedir(dir);
    return names;
}

} // namespace platform
