#pragma once

// A generated program in packages, of the shape real ones have: packages p00, p01...
// under a source root, a hub class and a generic interface in the first package that
// most sources use, a generic registry in the second, every source also using one of
// the package before its own, nested and anonymous classes and lambdas, and a few
// sources of thousands of lines. Each of the faults can be put in: a type error in the
// hub, a syntax error in a source, an import of a class that is not there.
// Header-only: the tests and the benchmarks both use it.

#include <QByteArray>
#include <QString>

#include <vector>

struct PackagedSource {
    QString path; // relative to the source root
    QByteArray text;
};

struct PackagedFaults {
    bool bHubTypeError = false;
    bool bSyntaxError = false;
    bool bMissingImport = false;
};

inline QByteArray PackageName(int nPackage)
{
    return "p" + QByteArray::number(nPackage).rightJustified(2, '0');
}

// nPackages packages of nPerPackage sources each (the first package holds the hub, the
// interface and the main class App as well); nLong of the sources have nLongMethods
// methods more. The main class is p00/App.java.
inline std::vector<PackagedSource> PackagedProject(int nPackages, int nPerPackage, int nLong,
                                                   int nLongMethods,
                                                   const PackagedFaults& faults = {})
{
    std::vector<PackagedSource> sources;
    const QByteArray p0 = PackageName(0);
    const QByteArray p1 = PackageName(nPackages > 1 ? 1 : 0);
    sources.push_back(
        {QString::fromLatin1(p0 + "/Hub.java"),
         "package " + p0 +
             ";\n\n"
             "import java.util.ArrayList;\nimport java.util.List;\n\n"
             "public final class Hub {\n"
             "    public static final int LIMIT = 64;\n"
             "    public static final String NAME = \"hub\";\n"
             "    private Hub() {}\n"
             "    public static int scale(int value) { return value * LIMIT / 8; }\n"
             "    public static <T extends Comparable<T>> T max(T a, T b) {\n"
             "        return a.compareTo(b) >= 0 ? a : b;\n"
             "    }\n"
             "    public static List<String> names(int n) {\n"
             "        List<String> out = new ArrayList<>();\n"
             "        for (int i = 0; i < n; ++i) out.add(NAME + i);\n"
             "        return out;\n"
             "    }\n" +
             (faults.bHubTypeError ? "    public static int broken() { return NAME; }\n"
                                   : QByteArray()) +
             "    public static final class Pair<A, B> {\n"
             "        public final A first;\n"
             "        public final B second;\n"
             "        public Pair(A first, B second) { this.first = first; "
             "this.second = second; }\n"
             "    }\n"
             "}\n"});
    sources.push_back({QString::fromLatin1(p0 + "/Shape.java"),
                       "package " + p0 +
                           ";\n\n"
                           "public interface Shape<T> {\n"
                           "    T value();\n"
                           "    default int weight() { return Hub.scale(1); }\n"
                           "}\n"});
    sources.push_back({QString::fromLatin1(p1 + "/Registry.java"),
                       "package " + p1 +
                           ";\n\n"
                           "import java.util.HashMap;\nimport java.util.Map;\nimport " +
                           p0 +
                           ".Shape;\n\n"
                           "public class Registry<K, V extends Shape<?>> {\n"
                           "    private final Map<K, V> items = new HashMap<>();\n"
                           "    public void put(K key, V value) { items.put(key, value); }\n"
                           "    public V get(K key) { return items.get(key); }\n"
                           "    public int size() { return items.size(); }\n"
                           "}\n"});
    int nLongLeft = nLong;
    for (int p = 0; p < nPackages; ++p) {
        const QByteArray pkg = PackageName(p);
        const QByteArray before = PackageName(p > 0 ? p - 1 : 0);
        for (int i = 0; i < nPerPackage; ++i) {
            const QByteArray name = "C" + QByteArray::number(p) + "x" + QByteArray::number(i);
            // The class of the package before used by this one (the first package uses its own).
            const QByteArray other = before + ".C" + QByteArray::number(p > 0 ? p - 1 : 0) + "x" +
                                     QByteArray::number(p > 0 ? i : (i + 1) % nPerPackage);
            QByteArray text = "package " + pkg + ";\n\n";
            text += "import " + p0 + ".Hub;\nimport " + p0 + ".Shape;\nimport " + p1 +
                    ".Registry;\nimport java.util.List;\n";
            if (faults.bMissingImport && p == nPackages - 1 && i == 1)
                text += "import " + p0 + ".Missing;\n";
            text += "\npublic class " + name + " implements Shape<String> {\n";
            text += "    private final int seed = Hub.scale(" + QByteArray::number(i + 1) + ");\n";
            text +=
                "    private final Registry<String, " + name + "> registry = new Registry<>();\n";
            text += "    public String value() { return Hub.NAME + seed; }\n";
            text += "    public int use() {\n"
                    "        " +
                    other + " o = new " + other +
                    "();\n"
                    "        registry.put(value(), this);\n"
                    "        List<String> names = Hub.names(seed % 5);\n"
                    "        Hub.Pair<String, Integer> pair = new Hub.Pair<>(o.value(), "
                    "names.size());\n"
                    "        Runnable r = () -> registry.get(pair.first);\n"
                    "        r.run();\n"
                    "        return Hub.max(pair.second, o.weight()) + new Inner().twice()";
            text += faults.bSyntaxError && p == nPackages / 2 && i == 0 ? "\n" : ";\n";
            text += "    }\n";
            text += "    static class Inner { int twice() { return 2 * Hub.LIMIT; } }\n";
            text += "    final Shape<Integer> anonymous = new Shape<Integer>() {\n"
                    "        public Integer value() { return seed; }\n"
                    "    };\n";
            if (nLongLeft > 0 && (p + i) % 7 == 3) {
                --nLongLeft;
                for (int m = 0; m < nLongMethods; ++m)
                    text += "    public int m" + QByteArray::number(m) +
                            "(int x) {\n"
                            "        return x + Hub.scale(" +
                            QByteArray::number(m) + ") - seed;\n    }\n";
            }
            text += "}\n";
            sources.push_back({QString::fromLatin1(pkg + '/' + name + ".java"), text});
        }
    }
    QByteArray app = "package " + p0 +
                     ";\n\npublic class App {\n"
                     "    public static void main(String[] args) {\n";
    for (int p = 0; p < nPackages; p += 3)
        app += "        System.out.println(new " + PackageName(p) + ".C" + QByteArray::number(p) +
               "x0().use());\n";
    app += "    }\n}\n";
    sources.push_back({QString::fromLatin1(p0 + "/App.java"), app});
    return sources;
}
