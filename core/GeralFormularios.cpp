#include "GeralFormularios.h"
#include "FormRegistry.h"
#include "Geral.h"
#include "Icones.h"
#include "ufrmCad_SP.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

TGeral& TGeralFormularios::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralFormularios::geral() const { return static_cast<const TGeral&>(*this); }

namespace {
// The registered class a form was created as; descendants registered under
// another name never count as the same form.
const char* PropClasse = "ClasseFormulario";

QWidget* cria(const QString& classe, QWidget** frm) {
    if (frm) *frm = nullptr;
    if (!FormRegistry::instance().contains(classe))
        throw ivelo::Exception(
                QStringLiteral("O formulário %1 não está disponível nesta versão.").arg(classe));
    QWidget* w = nullptr;
    try {
        w = FormRegistry::instance().create(classe, nullptr);
    } catch (...) {
        if (frm) *frm = nullptr;
        throw;
    }
    w->setProperty(PropClasse, classe);
    if (frm) *frm = w;
    return w;
}

// Shows a widget modally through the seam; a plain widget is put in a dialog.
int mostraModal(TGeral& g, QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w)) return g.ShowModal(*d);
    QDialog box;
    box.setWindowTitle(w->windowTitle());
    auto* lay = new QVBoxLayout(&box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(w);
    const int r = g.ShowModal(box);
    lay->removeWidget(w);
    w->setParent(nullptr);
    return r;
}
// A new MDI child appears centred over the main window's work area, never
// above its top edge. A form that places itself (centred by its own rule, or
// at the position its caller gave) keeps that place.
void centraNaArea(QMdiArea* mdi, QMdiSubWindow* sub) {
    if (auto* simples = qobject_cast<TfrmSimples*>(sub->widget()))
        if (simples->Position == TfrmSimples::poDefault ||
            simples->Position == TfrmSimples::poDesigned)
            return;
    const QSize area = mdi->viewport()->size();
    sub->move(qMax(0, (area.width() - sub->width()) / 2),
              qMax(0, (area.height() - sub->height()) / 2));
}
} // namespace

bool TGeralFormularios::FormularioDisponivel(const QString& classe) {
    return FormRegistry::instance().contains(classe);
}

QMdiArea* TGeralFormularios::AreaMDI() const {
    QWidget* principal = geral().JanelaPrincipal;
    return principal ? principal->findChild<QMdiArea*>() : nullptr;
}

int TGeralFormularios::CriaForm(const QString& classe, QWidget** frm, bool modal) {
    QMdiArea* mdi = AreaMDI();
    if (mdi) {
        const QList<QMdiSubWindow*> filhas = mdi->subWindowList(QMdiArea::CreationOrder);
        for (auto it = filhas.crbegin(); it != filhas.crend(); ++it) {
            QWidget* w = (*it)->widget();
            if (w && w->property(PropClasse).toString() == classe) {
                (*it)->showNormal();
                w->show();
                mdi->setActiveSubWindow(*it);
                return -1;
            }
        }
    }
    QWidget* w = cria(classe, frm);
    if (modal) {
        const int r = mostraModal(geral(), w);
        if (!frm) delete w;
        return r;
    }
    MostraFormulario(w);
    return -1;
}

void TGeralFormularios::MostraFormulario(QWidget* w) {
    QMdiArea* mdi = AreaMDI();
    if (!mdi) {
        // No main window yet (tools, tests): a window of its own.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return;
    }
    QMdiSubWindow* sub = mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    // A form that closes itself (Esc, its own buttons) closes its window too.
    if (auto* d = qobject_cast<QDialog*>(w))
        QObject::connect(d, &QDialog::finished, sub, &QMdiSubWindow::close);
    sub->setWindowIcon(Icones::Programa());
    w->show();
    sub->show();
    centraNaArea(mdi, sub);
    mdi->setActiveSubWindow(sub);
}

static int criaPesquisa(TGeral& g, const QString& classe, QWidget** frm, bool modal, bool Consulta,
                        int Left, int Top, bool mestreDetalhe) {
    QWidget* w = cria(classe, frm);
    auto* cad = dynamic_cast<TfrmCad_SP*>(w);
    if (!cad) {
        delete w;
        if (frm) *frm = nullptr;
        throw ivelo::Exception(
                QStringLiteral("O formulário %1 não é um formulário de cadastro.").arg(classe));
    }
    cad->Secundaria = true;
    cad->Consulta = Consulta;
    cad->Position = TfrmSimples::poDesigned;
    if (mestreDetalhe) {
        w->setWindowFlags(Qt::Window);
        w->hide();
    }
    w->move(Left, Top);
    if (modal) return mostraModal(g, w);
    w->show();
    return -1;
}

int TGeralFormularios::CriaFormSP(const QString& classe, QWidget** frm, bool modal, bool Consulta,
                                  int Left, int Top) {
    return criaPesquisa(geral(), classe, frm, modal, Consulta, Left, Top, false);
}

int TGeralFormularios::CriaFormSP_MestreDetalhe(const QString& classe, QWidget** frm, bool modal,
                                                bool Consulta, int Left, int Top) {
    return criaPesquisa(geral(), classe, frm, modal, Consulta, Left, Top, true);
}
