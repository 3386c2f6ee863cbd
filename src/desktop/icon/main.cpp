// telvanor_icon OUT.png SIZE [maskable]: writes the game's icon, painted by PaintAppIcon (or
// PaintMaskableAppIcon), as a PNG file. The build runs it for the sizes the installed game
// and the page carry.
#include <iostream>
#include <string_view>

#include "desktop/app_icon.h"
#include "desktop/png_file.h"
#include "platform/whole_number.h"

int main(int argc, char** argv) {
    const bool maskable = argc == 4 && std::string_view(argv[3]) == "maskable";
    if (argc != 3 && !maskable) {
        std::cerr << "Usage: telvanor_icon OUT.png SIZE [maskable]\n";
        return 2;
    }
    const std::string_view text = argv[2];
    const std::optional<int> size = telvanor::ParseWholeNumber<int>(text);
    if (!size || *size < 16 || *size > 1024) {
        std::cerr << "telvanor_icon: SIZE is a whole number of pixels from 16 to 1024, not '"
                  << text << "'\n";
        return 2;
    }
    if (const auto problem = telvanor::WritePng(
            argv[1], *size, *size,
            maskable ? telvanor::PaintMaskableAppIcon(*size) : telvanor::PaintAppIcon(*size))) {
        std::cerr << "telvanor_icon: cannot write " << argv[1] << ": " << *problem << '\n';
        return 1;
    }
    return 0;
}
