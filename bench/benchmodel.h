// The model file a benchmark hands the modelling tool's stand-in: a model of packages with
// the same number of classes each, numbered in the order they are written (each package,
// then its classes). What differs between benchmarks is given by the shape: the model's
// names and diagram, and what each package and class is called and holds.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kf::bench {

struct ModelPackage {
    std::string name;
    std::string code;
    // Lines below the package line (ext ...), before its diagram, without indentation.
    std::vector<std::string> members;
    // The package's diagram, showing each of its classes: none, or the diagram's name (empty:
    // a diagram without a name).
    std::optional<std::string> diagram;
};

// Package `index` as most benchmarks have it: "P<index>", code "p<index>", with a diagram
// "D<index>".
ModelPackage NumberedPackage(int index);

// The kinds of class that most benchmarks give a package's classes in turn.
inline constexpr const char* kKinds[] = {"application", "window",    "userObject",
                                         "function",    "structure", "proxyObject",
                                         "menu",        "gridSheet", "query"};

struct ModelClass {
    std::string name;
    std::string code;
    std::string stereotype;
    // Written after "Generated=true" on the class line, e.g. ` Header="forward"`.
    std::string more;
    // Lines below the class line (attribute ..., operation ..., ext ...), without indentation.
    std::vector<std::string> members;
};

struct ModelShape {
    std::string name = "Bench";
    std::string code = "BENCH";
    // The model's language line, Kestrelforge.
    bool language = true;
    // The model's diagram: none, or its name (empty: a diagram without a name).
    std::optional<std::string> diagram;
    // Whether the model's diagram shows every package.
    bool diagramShowsPackages = false;
    // By default the 2,000 classes in 200 packages that most benchmarks time.
    int packages = 200;
    int classesPerPackage = 10;
    // What package `package` is called and holds.
    std::function<ModelPackage(int package)> package = NumberedPackage;
    // What class `index` of package `package` is called and holds: wanted wherever the model
    // has classes.
    std::function<ModelClass(int package, int index)> cls;
};

std::string ModelText(const ModelShape& shape);

// Writes ModelText to `file`, byte for byte.
void WriteModel(const std::filesystem::path& file, const ModelShape& shape);

} // namespace kf::bench
