#include <cstdio>
#include <exception>
#include <new>

#include "session.h"
#include "viewer.h"

int main(int argc, char** argv) {
    vx::view::ViewOptions options;
    if (const int status = vx::view::parse_view_arguments(argc, argv, options); status >= 0) return status;
    pc::name_program("vornex-view");
    // Whatever a file holds, the viewer ends with a reason, never with an abort.
    try {
        return vx::view::view_main(options);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vornex-view: %s: not enough memory to show it\n", options.file.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vornex-view: %s: %s\n", options.file.c_str(), error.what());
    }
    return 1;
}
