#pragma once
#include "core/ufrmRelatorio.h"

#include <memory>

class QLineEdit;
class QPushButton;

// The customers whose birthday falls in a period, each with every sale and
// duplicata of theirs and what it invoiced, what was paid and what is overdue.
class TfrmImpAniversariantes : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpAniversariantes(QWidget* parent = nullptr);

    TListaFiltro* clbCidade;
    TListaFiltro* clbBairro;
    QLineEdit* edtIniNas;
    QLineEdit* edtFimNas;
    QLineEdit* edtIniVen;
    QLineEdit* edtFimVen;
    QPushButton* Button1; // "Visualizar"
    QPushButton* Button2; // "Excel"

    // The birthday a birth date has in the period: its first anniversary on
    // or after the start (29 February is the 28th in other years). A period
    // across 31 December finds the birthdays of both years.
    static QDate Aniversario(const QDate& nascimento, const QDate& inicio);

    static const report::Columns Colunas;
    static const report::Columns ColunasPlanilha;
    std::shared_ptr<report::TableDataSource> Relatorio;
    TPeriodo Nascimento;
    QStringList nmCidades, nmBairros;

    bool Prepara() override;
    void MontaRelatorio(const std::optional<QDate>& inicioVenda,
                        const std::optional<QDate>& fimVenda);
    // A block per city, its headings repeated under its name.
    void MontaExcel() override;
};
