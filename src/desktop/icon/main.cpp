// telvanor_icon OUT.png SIZE: writes the game's icon, painted by PaintAppIcon, as a PNG file.
// The build runs it for the sizes the installed game carries.
#include <iostream>
#include <string_view>

#include "desktop/app_icon.h"
#include "desktop/png_file.h"
#include "platform/whole_number.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: telvanor_icon OUT.png SIZE\n";
        return 2;
    }
    const std::string_view text = argv[2];
    const std::optional<int> size = telvanor::ParseWholeNumber<int>(text);
    if (!size || *size < 16 || *size > 1024) {
        std::cerr << "telvanor_icon: SIZE is a whole number of pixels from 16 to 1024, not '"
                  << text << "'\n";
        return 2;
    }
    if (const auto problem =
            telvanor::WritePng(argv[1], *size, *size, telvanor::PaintAppIcon(*size))) {
        std::cerr << "telvanor_icon: cannot write " << argv[1] << ": " << *problem << '\n';
        return 1;
    }
    return 0;
}
