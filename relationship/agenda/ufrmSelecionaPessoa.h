#pragma once
#include "core/BuscaPorTexto.h"
#include "core/ufrmSimples.h"

#include <QDate>

class QLineEdit;
class QPushButton;
class DBGrid;
namespace db {
class Query;
}

// A registered natural person found by CPF, or the CPF as typed. The caller
// sets the CPF text; on mrOk idPessoa() is the chosen person (0: none found,
// the typed CPF() stands) and qryDados stands on the chosen row.
class TfrmSelecionaPessoa : public TfrmSimples, public IBuscaPorTexto {
    Q_OBJECT
public:
    explicit TfrmSelecionaPessoa(QWidget* parent = nullptr);

    QLineEdit* edtCPF;
    QPushButton* Button1; // "Pesquisar"
    DBGrid* DBG;
    QPushButton* Button2; // "Gravar"
    QPushButton* Button3; // "Cancelar"
    db::Query* qryDados;

    int idPessoa() const;
    QString CPF() const;

    void Pesquisar();
    void Button2Click();

    // One option: the CPF, its digits only.
    QStringList OpcoesDeBusca() const override { return {QStringLiteral("CPF")}; }
    bool BuscaComoTexto(int) const override { return true; }
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;

protected:
    void FormShow() override;

private:
    // The CPF the open search is of: a CPF typed since is searched before
    // "Gravar" uses it.
    QString m_cpfPesquisado;
};
