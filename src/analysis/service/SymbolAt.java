/*
 * The documented symbol at an offset, for the help on it: a member by its type and its
 * anchor on the type's javadoc page, a type by itself, a variable by the type it is
 * declared with. Reply: one record "symbol", the type's qualified name ("java.io.PrintStream",
 * "java.util.Map.Entry"), its binary name and the member's anchor ("println(java.lang.String)",
 * empty for a type); nothing when the name at the offset is no such symbol (a keyword, a
 * primitive, a package, nothing javac resolves).
 */

import com.sun.source.tree.CompilationUnitTree;
import com.sun.source.util.TreePath;

import java.io.IOException;
import java.util.List;
import javax.lang.model.element.Element;
import javax.lang.model.element.ElementKind;
import javax.lang.model.element.TypeElement;
import javax.lang.model.type.DeclaredType;
import javax.lang.model.type.TypeKind;
import javax.lang.model.type.TypeMirror;
import javax.lang.model.util.Elements;

final class SymbolAt {
    private SymbolAt() {}

    static String run(AnalysisService.Analyzer analyzer, String path, String dir, String options, int offset)
        throws IOException {
        final AnalysisService.Analyzer.Task t = analyzer.new Task(dir, options, List.of(path), true, null, null);
        t.parse();
        final CompilationUnitTree unit = t.unit(0);
        final TreePath at = AnalysisService.Analyzer.nameAt(t.trees, unit, t.units.get(0).text, offset);
        if (at == null)
            return "";
        t.enter();
        final Element element = AnalysisService.Analyzer.elementAt(t.trees, t.task, at);
        if (element == null)
            return "";
        final Elements elements = t.task.getElements();
        TypeElement type;
        String anchor = "";
        final ElementKind kind = element.getKind();
        if (element instanceof TypeElement) {
            type = (TypeElement) element;
        } else if (kind == ElementKind.LOCAL_VARIABLE || kind == ElementKind.PARAMETER
                   || kind == ElementKind.EXCEPTION_PARAMETER || kind == ElementKind.RESOURCE_VARIABLE
                   || kind.name().equals("BINDING_VARIABLE")) {
            TypeMirror declared = t.task.getTypes().erasure(element.asType());
            while (declared.getKind() == TypeKind.ARRAY)
                declared = ((javax.lang.model.type.ArrayType) declared).getComponentType();
            if (declared.getKind() != TypeKind.DECLARED)
                return "";
            type = (TypeElement) ((DeclaredType) declared).asElement();
        } else if (kind == ElementKind.PACKAGE || kind == ElementKind.OTHER) {
            return "";
        } else {
            type = AnalysisService.Analyzer.typeOf(element);
            anchor = AnalysisService.Analyzer.anchor(element);
        }
        if (type == null || type.getQualifiedName().length() == 0)
            return "";
        return AnalysisService.record("symbol", type.getQualifiedName(), elements.getBinaryName(type), anchor);
    }
}
