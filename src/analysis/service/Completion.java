/*
 * The candidates for completion at the caret, as javac resolves them there. The word
 * being typed is replaced by a placeholder identifier (and a line that ends there gets a
 * ';'), the text is parsed with javac's error recovery and attributed as far as the
 * placeholder, and what is offered comes from the placeholder's scope: after a '.', the
 * members of the expression's static type (or of the type or package it names), as that
 * type sees them, accessible from here and in the right static context; else the locals
 * and parameters in scope, the members of the enclosing classes, the types visible and
 * those of the project and the JDK that an import would bring in, and keywords.
 *
 * Reply: first "at" with the offset where the word being completed begins and the
 * offset where an import goes; then one record per candidate: its kind (local, field,
 * method, type, package, keyword), the name typed to choose it, the label shown, the
 * text inserted, how far back from the inserted text's end the caret goes, the import
 * it needs (a qualified name, or empty), and its javadoc place (the type's binary name
 * and the member's anchor).
 */

import com.sun.source.tree.ClassTree;
import com.sun.source.tree.CompilationUnitTree;
import com.sun.source.tree.IdentifierTree;
import com.sun.source.tree.ImportTree;
import com.sun.source.tree.MemberSelectTree;
import com.sun.source.tree.Tree;
import com.sun.source.util.JavacTask;
import com.sun.source.util.SourcePositions;
import com.sun.source.tree.Scope;
import com.sun.source.util.TreePath;
import com.sun.source.util.TreePathScanner;
import com.sun.source.util.Trees;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import javax.lang.model.SourceVersion;
import javax.lang.model.element.Element;
import javax.lang.model.element.ElementKind;
import javax.lang.model.element.ExecutableElement;
import javax.lang.model.element.Modifier;
import javax.lang.model.element.PackageElement;
import javax.lang.model.element.TypeElement;
import javax.lang.model.type.ArrayType;
import javax.lang.model.type.DeclaredType;
import javax.lang.model.type.ExecutableType;
import javax.lang.model.type.TypeKind;
import javax.lang.model.type.TypeMirror;
import javax.lang.model.type.TypeVariable;
import javax.lang.model.type.WildcardType;
import javax.lang.model.util.Elements;
import javax.lang.model.util.Types;

final class Completion {
    private static final String[] STATEMENT_KEYWORDS = {
        "assert", "boolean", "break", "byte", "case", "char", "continue", "default", "do", "double",
        "else", "false", "final", "float", "for", "if", "instanceof", "int", "long", "new", "null",
        "return", "short", "super", "switch", "synchronized", "this", "throw", "true", "try", "var",
        "void", "while"};
    private static final String[] MEMBER_KEYWORDS = {
        "abstract", "boolean", "byte", "char", "class", "double", "enum", "final", "float", "int",
        "interface", "long", "native", "private", "protected", "public", "short", "static",
        "synchronized", "transient", "void", "volatile"};
    private static final String[] TOP_KEYWORDS = {
        "abstract", "class", "enum", "final", "import", "interface", "package", "public"};
    // How many types of the project or the JDK, beyond those in scope, a reply holds.
    private static final int MAX_INDEX_TYPES = 400;

    private final AnalysisService.Analyzer analyzer;
    private final String path;
    private final String dir;
    private final String options;
    private final int offset;

    private Trees trees;
    private Elements elements;
    private Types types;
    private Scope scope;
    private CompilationUnitTree unit;
    private final Map<String, String> candidates = new LinkedHashMap<>();

    Completion(AnalysisService.Analyzer analyzer, String path, String dir, String options, int offset) {
        this.analyzer = analyzer;
        this.path = path;
        this.dir = dir;
        this.options = options;
        this.offset = offset;
    }

    String run() throws IOException {
        final String text = AnalysisService.textOf(path);
        final int caret = Math.max(0, Math.min(offset, text.length()));
        int start = caret;
        while (start > 0 && Character.isJavaIdentifierPart(text.charAt(start - 1)))
            --start;
        int end = caret;
        while (end < text.length() && Character.isJavaIdentifierPart(text.charAt(end)))
            ++end;
        int lineEnd = end;
        while (lineEnd < text.length() && text.charAt(lineEnd) != '\n' && text.charAt(lineEnd) != '\r')
            ++lineEnd;
        final boolean restBlank = text.substring(end, lineEnd).trim().isEmpty();
        // The placeholder as a name, else as a call (an expression alone is not a
        // statement, and javac's parser drops it).
        final String rest = text.substring(end);
        final boolean call = rest.trim().startsWith("(");
        AnalysisService.Analyzer.Task t = null;
        TreePath at = null;
        String patched = text;
        for (String suffix : call ? new String[] {""} : new String[] {"", "()"}) {
            patched = text.substring(0, start) + AnalysisService.PLACEHOLDER + suffix + (restBlank ? ";" : "") + rest;
            t = analyzer.new Task(dir, options, List.of(path), true, path, patched);
            t.parse();
            unit = t.unit(0);
            trees = t.trees;
            at = placeholder(start);
            if (at != null)
                break;
        }
        elements = t.task.getElements();
        types = t.task.getTypes();
        final StringBuilder out = new StringBuilder();
        out.append(AnalysisService.record("at", start, importOffset(patched, start)));
        t.enter();
        if (at == null)
            return out.toString();
        try {
            scope = trees.getScope(at);
        } catch (RuntimeException e) {
            t.task.analyze();
            scope = trees.getScope(at);
        }
        if (at.getLeaf() instanceof MemberSelectTree)
            members(t.task, new TreePath(at, ((MemberSelectTree) at.getLeaf()).getExpression()));
        else
            inScope(at, text.substring(start, caret));
        for (String candidate : candidates.values())
            out.append(candidate);
        return out.toString();
    }

    // Where an import goes: after the last import, else after the package clause, else
    // at the start.
    private int importOffset(String text, int limit) {
        int after = 0;
        for (int at = 0; at < limit && at < text.length();) {
            int next = text.indexOf('\n', at);
            if (next < 0)
                next = text.length();
            final String line = text.substring(at, next).trim();
            if (line.startsWith("import ") || line.startsWith("package "))
                after = Math.min(next + 1, text.length());
            else if (line.startsWith("public ") || line.startsWith("class ") || line.startsWith("final ")
                     || line.startsWith("abstract ") || line.startsWith("interface ") || line.startsWith("enum "))
                break;
            at = next + 1;
        }
        return after;
    }

    private TreePath placeholder(int start) {
        final TreePath[] found = {null};
        new TreePathScanner<Void, Void>() {
            @Override
            public Void visitIdentifier(IdentifierTree node, Void v) {
                if (node.getName().contentEquals(AnalysisService.PLACEHOLDER))
                    found[0] = getCurrentPath();
                return super.visitIdentifier(node, v);
            }

            @Override
            public Void visitMemberSelect(MemberSelectTree node, Void v) {
                if (node.getIdentifier().contentEquals(AnalysisService.PLACEHOLDER))
                    found[0] = getCurrentPath();
                return super.visitMemberSelect(node, v);
            }
        }.scan(unit, null);
        return found[0];
    }

    private void members(JavacTask task, TreePath expression) throws IOException {
        final Element named = trees.getElement(expression);
        TypeMirror type = trees.getTypeMirror(expression);
        if (named instanceof PackageElement) {
            for (Element e : ((PackageElement) named).getEnclosedElements()) {
                if (e instanceof TypeElement && trees.isAccessible(scope, (TypeElement) e))
                    addType((TypeElement) e, false);
            }
            return;
        }
        final boolean isTypeName = named instanceof TypeElement;
        if (isTypeName)
            type = named.asType();
        if (type == null)
            return;
        if (type.getKind() == TypeKind.TYPEVAR)
            type = ((TypeVariable) type).getUpperBound();
        if (type.getKind() == TypeKind.ARRAY) {
            if (isTypeName)
                return;
            // An array's members: length, and a public clone of its own type.
            add("field", "length", "length : int", "length", 0, "", "", "");
            add("method", "clone", "clone() : " + show(type), "clone()", 0, "", "java.lang.Object", "clone()");
            type = elements.getTypeElement("java.lang.Object").asType();
        }
        if (type.getKind() != TypeKind.DECLARED)
            return;
        final DeclaredType site = (DeclaredType) type;
        final TypeElement owner = (TypeElement) site.asElement();
        if (isTypeName) {
            add("keyword", "class", "class", "class", 0, "", "", "");
            if (isEnclosing(owner)) {
                add("keyword", "this", "this", "this", 0, "", "", "");
                add("keyword", "super", "super", "super", 0, "", "", "");
            }
        }
        addMembers(site, owner, isTypeName, !isTypeName);
    }

    private boolean isEnclosing(TypeElement type) {
        for (TypeElement c = scope.getEnclosingClass(); c != null; c = enclosingClass(c)) {
            if (c.equals(type))
                return true;
        }
        return false;
    }

    private static TypeElement enclosingClass(Element element) {
        for (Element e = element.getEnclosingElement(); e != null; e = e.getEnclosingElement()) {
            if (e instanceof TypeElement)
                return (TypeElement) e;
        }
        return null;
    }

    // The members of site, as site sees them: statics only (a type's name), instance
    // members only (an expression), or both (the enclosing classes').
    private void addMembers(DeclaredType site, TypeElement owner, boolean statics, boolean instance) {
        final Map<String, Element> chosen = new LinkedHashMap<>();
        for (Element member : elements.getAllMembers(owner)) {
            final ElementKind kind = member.getKind();
            if (kind == ElementKind.CONSTRUCTOR || kind == ElementKind.STATIC_INIT || kind == ElementKind.INSTANCE_INIT)
                continue;
            final boolean isStatic = member.getModifiers().contains(Modifier.STATIC);
            if (isStatic ? !statics : !instance)
                continue;
            if (!trees.isAccessible(scope, member, site))
                continue;
            final String key = member.getSimpleName() + (member instanceof ExecutableElement ? signature(site, (ExecutableElement) member) : "");
            final Element kept = chosen.get(key);
            // An override stands for what it overrides.
            if (kept == null || types.isSubtype(types.erasure(member.getEnclosingElement().asType()), types.erasure(kept.getEnclosingElement().asType())))
                chosen.put(key + (kind.isClass() || kind.isInterface() ? "#type" : ""), member);
        }
        for (Element member : chosen.values())
            addMember(site, member);
    }

    private String signature(DeclaredType site, ExecutableElement method) {
        final TypeMirror asMember = memberType(site, method);
        if (!(asMember instanceof ExecutableType))
            return "()";
        final StringBuilder out = new StringBuilder("(");
        for (TypeMirror p : ((ExecutableType) asMember).getParameterTypes())
            out.append(types.erasure(p)).append(',');
        return out.append(')').toString();
    }

    private TypeMirror memberType(DeclaredType site, Element member) {
        try {
            return types.asMemberOf(site, member);
        } catch (IllegalArgumentException e) {
            return member.asType();
        }
    }

    private void addMember(DeclaredType site, Element member) {
        final String name = member.getSimpleName().toString();
        final TypeElement owner = enclosingClass(member) != null ? enclosingClass(member) : null;
        final String ownerName = owner != null ? elements.getBinaryName(owner).toString() : "";
        final String anchor = AnalysisService.Analyzer.anchor(member);
        if (member instanceof ExecutableElement) {
            final TypeMirror asMember = memberType(site, member);
            final ExecutableElement method = (ExecutableElement) member;
            final List<? extends TypeMirror> parameters = asMember instanceof ExecutableType
                ? ((ExecutableType) asMember).getParameterTypes() : List.of();
            final TypeMirror result = asMember instanceof ExecutableType ? ((ExecutableType) asMember).getReturnType() : method.getReturnType();
            final StringBuilder label = new StringBuilder(name).append('(');
            for (int i = 0; i < parameters.size(); ++i) {
                if (i > 0)
                    label.append(", ");
                String shown = show(parameters.get(i));
                if (method.isVarArgs() && i == parameters.size() - 1 && shown.endsWith("[]"))
                    shown = shown.substring(0, shown.length() - 2) + "...";
                label.append(shown);
            }
            label.append(") : ").append(show(result));
            add("method", name, label.toString(), name + "()", parameters.isEmpty() ? 0 : 1, "", ownerName, anchor);
        } else if (member instanceof TypeElement) {
            addType((TypeElement) member, false);
        } else {
            add("field", name, name + " : " + show(memberType(site, member)), name, 0, "", ownerName, anchor);
        }
    }

    // A type as a Java programmer writes it, with simple names: Map<String, List<Integer>>.
    String show(TypeMirror type) {
        switch (type.getKind()) {
        case ARRAY:
            return show(((ArrayType) type).getComponentType()) + "[]";
        case DECLARED: {
            final DeclaredType declared = (DeclaredType) type;
            final StringBuilder out = new StringBuilder(declared.asElement().getSimpleName());
            if (!declared.getTypeArguments().isEmpty()) {
                out.append('<');
                for (int i = 0; i < declared.getTypeArguments().size(); ++i) {
                    if (i > 0)
                        out.append(", ");
                    out.append(show(declared.getTypeArguments().get(i)));
                }
                out.append('>');
            }
            return out.toString();
        }
        case TYPEVAR:
            return ((TypeVariable) type).asElement().getSimpleName().toString();
        case WILDCARD: {
            final WildcardType wildcard = (WildcardType) type;
            if (wildcard.getExtendsBound() != null)
                return "? extends " + show(wildcard.getExtendsBound());
            if (wildcard.getSuperBound() != null)
                return "? super " + show(wildcard.getSuperBound());
            return "?";
        }
        default:
            return type.toString();
        }
    }

    private void inScope(TreePath at, String prefix) throws IOException {
        final boolean staticContext = isStaticContext(at);
        final Set<String> localNames = new HashSet<>();
        for (Scope s = scope; s != null; s = s.getEnclosingScope()) {
            for (Element e : s.getLocalElements()) {
                final ElementKind kind = e.getKind();
                final String name = e.getSimpleName().toString();
                if (name.equals(AnalysisService.PLACEHOLDER) || name.isEmpty() || name.equals("this") || name.equals("super"))
                    continue;
                if (kind == ElementKind.LOCAL_VARIABLE || kind == ElementKind.PARAMETER
                    || kind == ElementKind.EXCEPTION_PARAMETER || kind == ElementKind.RESOURCE_VARIABLE
                    || kind.name().equals("BINDING_VARIABLE")) {
                    if (localNames.add(name))
                        add("local", name, name + " : " + show(e.asType()), name, 0, "", "", "");
                } else if (e instanceof TypeElement) {
                    addType((TypeElement) e, false);
                }
            }
        }
        // The members of the enclosing classes, innermost first.
        boolean statics = true;
        boolean instance = !staticContext;
        for (TypeElement c = scope.getEnclosingClass(); c != null; c = enclosingClass(c)) {
            addMembers((DeclaredType) c.asType(), c, statics, instance);
            addType(c, false);
            // An inner class sees its outer class's instance members; a static nested one does not.
            if (c.getModifiers().contains(Modifier.STATIC) || c.getNestingKind().name().equals("TOP_LEVEL"))
                instance = false;
        }
        // The types of the file's package and of its imports.
        final PackageElement pkg = unit.getPackage() != null ? (PackageElement) trees.getElement(TreePath.getPath(unit, unit.getPackage()))
                                                              : elements.getPackageElement("");
        final Set<String> visible = new HashSet<>();
        if (pkg != null) {
            for (Element e : pkg.getEnclosedElements()) {
                if (e instanceof TypeElement) {
                    visible.add(((TypeElement) e).getQualifiedName().toString());
                    addType((TypeElement) e, false);
                }
            }
        }
        final Set<String> starPackages = new HashSet<>();
        starPackages.add("java.lang");
        for (ImportTree imp : unit.getImports()) {
            if (imp.isStatic())
                continue;
            final String name = imp.getQualifiedIdentifier().toString();
            if (name.endsWith(".*")) {
                starPackages.add(name.substring(0, name.length() - 2));
            } else {
                final TypeElement type = elements.getTypeElement(name);
                if (type != null) {
                    visible.add(name);
                    addType(type, false);
                }
            }
        }
        for (String p : starPackages) {
            final PackageElement imported = elements.getPackageElement(p);
            if (imported == null)
                continue;
            for (Element e : imported.getEnclosedElements()) {
                if (e instanceof TypeElement && e.getModifiers().contains(Modifier.PUBLIC)) {
                    visible.add(((TypeElement) e).getQualifiedName().toString());
                    addType((TypeElement) e, false);
                }
            }
        }
        // The project's types of other packages, then the JDK's, that an import would
        // bring in, by the first letter typed.
        if (!prefix.isEmpty()) {
            int count = 0;
            final String own = pkg != null ? pkg.getQualifiedName().toString() : "";
            for (String name : projectTypes(AnalysisService.Setup.of(dir, options))) {
                final int dot = name.lastIndexOf('.');
                final String simple = name.substring(dot + 1);
                if (visible.contains(name) || name.substring(0, dot).equals(own) || !matches(simple, prefix))
                    continue;
                final TypeElement type = elements.getTypeElement(name);
                if (type == null || !type.getModifiers().contains(Modifier.PUBLIC))
                    continue;
                visible.add(name);
                addType(type, true);
                if (++count >= MAX_INDEX_TYPES)
                    break;
            }
            final char first = Character.toLowerCase(prefix.charAt(0));
            for (String name : analyzer.platformTypes()) {
                final String simple = name.substring(name.lastIndexOf('.') + 1);
                if (Character.toLowerCase(simple.charAt(0)) != first || visible.contains(name))
                    continue;
                if (!matches(simple, prefix))
                    continue;
                final TypeElement type = elements.getTypeElement(name);
                if (type == null || !type.getModifiers().contains(Modifier.PUBLIC))
                    continue;
                addType(type, true);
                if (++count >= MAX_INDEX_TYPES)
                    break;
            }
        }
        final Tree parent = at.getParentPath() != null ? at.getParentPath().getLeaf() : null;
        final String[] keywords = parent instanceof ClassTree ? MEMBER_KEYWORDS
                                  : parent instanceof CompilationUnitTree ? TOP_KEYWORDS : STATEMENT_KEYWORDS;
        for (String keyword : keywords) {
            if ((keyword.equals("this") || keyword.equals("super")) && staticContext)
                continue;
            add("keyword", keyword, keyword, keyword, 0, "", "", "");
        }
    }

    // Whether a word matches what was typed, as the list narrows: by prefix (in any
    // case) or by camel-case humps. The list itself narrows again in Vesk.
    static boolean matches(String word, String typed) {
        if (word.regionMatches(true, 0, typed, 0, typed.length()))
            return true;
        int from = 0;
        for (int i = 0; i < typed.length();) {
            int j = i + 1;
            while (j < typed.length() && !Character.isUpperCase(typed.charAt(j)))
                ++j;
            final String part = typed.substring(i, j);
            int at = i == 0 ? 0 : nextHump(word, from);
            while (at >= 0 && !word.regionMatches(true, at, part, 0, part.length()))
                at = i == 0 ? -1 : nextHump(word, at + 1);
            if (at < 0)
                return false;
            from = at + part.length();
            i = j;
        }
        return true;
    }

    // The next start of a hump at or after from: an upper-case letter, or what follows '_'.
    private static int nextHump(String word, int from) {
        for (int i = Math.max(from, 1); i < word.length(); ++i) {
            if (Character.isUpperCase(word.charAt(i)) || word.charAt(i - 1) == '_')
                return i;
        }
        return -1;
    }

    private boolean isStaticContext(TreePath at) {
        for (TreePath p = at; p != null; p = p.getParentPath()) {
            final Tree leaf = p.getLeaf();
            if (leaf instanceof com.sun.source.tree.MethodTree)
                return ((com.sun.source.tree.MethodTree) leaf).getModifiers().getFlags().contains(Modifier.STATIC);
            if (leaf instanceof com.sun.source.tree.BlockTree && ((com.sun.source.tree.BlockTree) leaf).isStatic())
                return true;
            if (leaf instanceof com.sun.source.tree.VariableTree && p.getParentPath() != null
                && p.getParentPath().getLeaf() instanceof ClassTree)
                return ((com.sun.source.tree.VariableTree) leaf).getModifiers().getFlags().contains(Modifier.STATIC);
            if (leaf instanceof ClassTree)
                return false;
        }
        return false;
    }

    // The qualified names of the top-level types in the project's source folders (the
    // source path, else the class path's folders), one for each file named after its type
    // in a package folder; a folder's list is kept for a few seconds, so that typing does
    // not walk it again for each key.
    private static final long PROJECT_TYPES_KEPT_MS = 5000;
    // A folder that is no source root (a source in the default package of a home folder)
    // is walked only so far.
    private static final int MAX_PROJECT_ENTRIES = 50000;
    private static final Map<File, KnownTypes> projectTypes = new ConcurrentHashMap<>();

    private static final class KnownTypes {
        final long madeAt = System.currentTimeMillis();
        final List<String> names = new ArrayList<>();
    }

    static List<String> projectTypes(AnalysisService.Setup setup) {
        final List<String> names = new ArrayList<>();
        for (File root : setup.sourcePath != null ? setup.sourcePath : setup.classPath) {
            if (!root.isDirectory())
                continue;
            KnownTypes known = projectTypes.get(root);
            if (known == null || System.currentTimeMillis() - known.madeAt > PROJECT_TYPES_KEPT_MS) {
                known = new KnownTypes();
                walk(root, "", 0, known.names, new int[1]);
                projectTypes.put(root, known);
            }
            names.addAll(known.names);
        }
        return names;
    }

    private static void walk(File folder, String pkg, int depth, List<String> names, int[] seen) {
        final File[] files = folder.listFiles();
        if (files == null || depth > 16)
            return;
        Arrays.sort(files);
        for (File file : files) {
            if (++seen[0] > MAX_PROJECT_ENTRIES)
                return;
            final String name = file.getName();
            if (file.isDirectory()) {
                if (SourceVersion.isIdentifier(name) && !SourceVersion.isKeyword(name))
                    walk(file, pkg.isEmpty() ? name : pkg + "." + name, depth + 1, names, seen);
            } else if (!pkg.isEmpty() && name.endsWith(".java")) {
                final String simple = name.substring(0, name.length() - 5);
                if (SourceVersion.isIdentifier(simple) && !SourceVersion.isKeyword(simple))
                    names.add(pkg + "." + simple);
            }
        }
    }

    private void addType(TypeElement type, boolean needsImport) {
        final String name = type.getSimpleName().toString();
        if (name.isEmpty())
            return;
        final Element enclosing = type.getEnclosingElement();
        final String where = enclosing instanceof PackageElement ? ((PackageElement) enclosing).getQualifiedName().toString()
                                                                 : enclosing.getSimpleName().toString();
        add("type", name, where.isEmpty() ? name : name + " - " + where, name, 0,
            needsImport ? type.getQualifiedName().toString() : "", elements.getBinaryName(type).toString(), "");
    }

    private void add(String kind, String name, String label, String insert, int back, String needsImport,
                     String owner, String anchor) {
        final String key = kind + "\0" + label + "\0" + needsImport;
        if (!candidates.containsKey(key))
            candidates.put(key, AnalysisService.record(kind, name, label, insert, back, needsImport, owner, anchor));
    }
}
