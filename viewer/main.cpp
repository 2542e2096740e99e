#include "viewer.h"

int main(int argc, char** argv) {
    vx::view::ViewOptions options;
    if (const int status = vx::view::parse_view_arguments(argc, argv, options); status >= 0) return status;
    return vx::view::view_main(options);
}
