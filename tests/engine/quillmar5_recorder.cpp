// A stand-in for the external conversion library that records how it was called: the arguments,
// one a line, go into the output file, and the input TIFF is kept in the output's folder as
// "last-input.tif". An output name containing "no-output" gets nothing, one containing
// "empty-output" an empty file.
#include <cstdio>
#include <cstring>
#include <string>

extern "C" __attribute__((visibility("default"))) int quillmar5(int argc, char** argv)
{
    if (argc < 1 || !argv)
        return 1;
    const std::string output = argv[argc - 1];
    if (output.find("no-output") != std::string::npos)
        return 0;
    FILE* out = std::fopen(output.c_str(), "wb");
    if (!out)
        return 1;
    if (output.find("empty-output") == std::string::npos) {
        for (int i = 0; i < argc; ++i)
            std::fprintf(out, "%s\n", argv[i]);
    }
    std::fclose(out);

    if (argc > 2) {
        FILE* in = std::fopen(argv[2], "rb");
        const size_t slash = output.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : output.substr(0, slash + 1);
        FILE* copy = in ? std::fopen((folder + "last-input.tif").c_str(), "wb") : nullptr;
        char buffer[65536];
        size_t n;
        while (copy && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            std::fwrite(buffer, 1, n, copy);
        if (copy)
            std::fclose(copy);
        if (in)
            std::fclose(in);
    }
    return 0;
}
