#include "JanelaVersaoSistema.h"
#include "core/FormRegistry.h"
#include "platform/db/Exception.h"
#include "platform/ui/NumericEdits.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace JanelaVersaoSistema {

namespace {

template <typename T>
T* controle(QDialog& janela, const char* nome) {
    T* c = janela.findChild<T*>(QLatin1String(nome));
    if (!c)
        throw ivelo::Exception(QStringLiteral("A janela %1 não tem o controle %2.")
                                       .arg(Classe, QLatin1String(nome)));
    return c;
}

const char* const Partes[4] = {"edtNnVersao1", "edtNnVersao2", "edtNnVersao3", "edtNnVersao4"};

} // namespace

bool Disponivel() { return FormRegistry::instance().contains(Classe); }

std::unique_ptr<QDialog> Cria(QWidget* parent) {
    if (!Disponivel()) return nullptr;
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(Classe, parent));
    if (!w) return nullptr;
    auto* d = qobject_cast<QDialog*>(w.get());
    if (!d)
        throw ivelo::Exception(
                QStringLiteral("A janela %1 não é uma janela de diálogo.").arg(Classe));
    w.release();
    return std::unique_ptr<QDialog>(d);
}

void PreparaInclusao(QDialog& janela, const std::array<int, 4>& partes, const QDate& data,
                     const QString& hora, int idSistema, const QString& nmSistema) {
    for (int i = 0; i < 4; ++i) controle<TIntegerEdt>(janela, Partes[i])->setValor(partes[i]);
    controle<QDateTimeEdit>(janela, "edtDtLancamento")->setDate(data);
    controle<QLineEdit>(janela, "medtHrLancamento")->setText(hora);
    janela.setProperty("Incluindo", true);
    janela.setProperty("ChaveID", idSistema);
    janela.setProperty("nmSistema", nmSistema);
}

void PreparaAlteracao(QDialog& janela, const Dados& dados, int idSistema, const QString& nmSistema,
                      int idProtocolo) {
    PreparaInclusao(janela, dados.partes, dados.data, dados.hora, idSistema, nmSistema);
    janela.setProperty("Incluindo", false);
    controle<QCheckBox>(janela, "chbFlAtualizacaoAtiva")->setChecked(dados.ativa);
    controle<QCheckBox>(janela, "chbFlVersaoMinima")->setChecked(dados.minima);
    controle<QPlainTextEdit>(janela, "mmoDsAtualizacao")->setPlainText(dados.descricao);
    const bool ok = idProtocolo > 0 ? QMetaObject::invokeMethod(&janela, "MontaProtocolo",
                                                                Q_ARG(int, idProtocolo))
                                    : QMetaObject::invokeMethod(&janela, "OcultaProtocolo");
    if (!ok)
        throw ivelo::Exception(
                QStringLiteral("A janela %1 não mostra nem oculta protocolos.").arg(Classe));
}

Dados Le(QDialog& janela) {
    Dados d;
    for (int i = 0; i < 4; ++i) d.partes[i] = controle<TIntegerEdt>(janela, Partes[i])->Valor();
    d.data = controle<QDateTimeEdit>(janela, "edtDtLancamento")->date();
    d.hora = controle<QLineEdit>(janela, "medtHrLancamento")->text();
    d.ativa = controle<QCheckBox>(janela, "chbFlAtualizacaoAtiva")->isChecked();
    d.minima = controle<QCheckBox>(janela, "chbFlVersaoMinima")->isChecked();
    d.descricao = controle<QPlainTextEdit>(janela, "mmoDsAtualizacao")->toPlainText();
    return d;
}

void Centraliza(QDialog& janela, QWidget* sobre) {
    if (!sobre) return;
    janela.adjustSize();
    const QPoint centro = sobre->mapToGlobal(sobre->rect().center());
    janela.move(centro - QPoint(janela.width() / 2, janela.height() / 2));
}

} // namespace JanelaVersaoSistema
