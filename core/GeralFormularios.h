#pragma once
// TGeral's form creation (at most one MDI child per class, modal forms).
#include <QString>

class QMdiArea;
class QWidget;
class TGeral;

class TGeralFormularios {
public:
    // Opens the form registered as `classe`. An MDI child of exactly that class
    // already open is brought back in normal size and nothing is created.
    // Otherwise the form is created (stored in *frm); modal: shown through the
    // dialog seam and its result returned (the caller frees it when it asked
    // for it in frm, else it is freed here); not modal: shown as an MDI child
    // that frees itself when closed, and -1 is returned.
    // Throws when the class is not registered or its constructor fails (*frm is
    // then null).
    int CriaForm(const QString& classe, QWidget** frm = nullptr, bool modal = false);
    // Shows a form the caller created and prepared as an MDI child that frees
    // itself when closed (a window of its own before the main window exists).
    void MostraFormulario(QWidget* w);
    // A registration form in pick mode (Secundaria, Consulta) at Left, Top:
    // modal (its result) or a normal window (-1). The caller frees it.
    int CriaFormSP(const QString& classe, QWidget** frm, bool modal, bool Consulta, int Left,
                   int Top);
    // The same for a master-detail registration form, made a normal hidden
    // window before it is placed and shown.
    int CriaFormSP_MestreDetalhe(const QString& classe, QWidget** frm, bool modal, bool Consulta,
                                 int Left, int Top);

    // The main window's MDI area (none before the main window exists).
    QMdiArea* AreaMDI() const;
    // Whether the form class can be opened (registered).
    static bool FormularioDisponivel(const QString& classe);

protected:
    TGeral& geral();
    const TGeral& geral() const;
};
