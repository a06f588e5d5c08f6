// The names only the setup core uses on disk, in one place.
#pragma once

// The path file, in the Windows directory and in the product folder of a fixed drive.
constexpr char path_file_name[] = "yingpath.yzh";
// The subdirectory of the installation directory that the product fills itself.
constexpr char filer_folder_format[] = "%sfiler\\";
