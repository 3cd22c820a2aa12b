#!/usr/bin/python3
"""Writes conciliacao.xls, the .xls settlement sheet of the card reconciliation
tests: a title row, the eight column titles spread over rows 3 and 4 (one in
capitals), four settled payments (one NSU twice in the sales, one
without authorisation). Needs Debian's python3-xlwt:  /usr/bin/python3 make_conciliacao_xls.py"""
import datetime
import os

import xlwt

book = xlwt.Workbook(encoding="utf-8")
folha = book.add_sheet("Recebimentos")
data = xlwt.easyxf(num_format_str="dd/mm/yyyy")
folha.write(0, 0, "Extrato de recebimentos")
for col, titulo in [(0, "Data de pagamento"), (1, "Data do lançamento"), (2, "Forma de pagamento"), (3, "Valor bruto")]:
    folha.write(2, col, titulo)
for col, titulo in [(4, "TAXA/TARIFA"), (5, "Valor líquido"), (6, "Código da autorização"), (7, "NSU/DOC")]:
    folha.write(3, col, titulo)
linhas = [
    (datetime.date(2025, 3, 12), "Crédito à vista", 150.0, 3.5, 146.5, "A1B2C3", 123456),
    (datetime.date(2025, 3, 12), "Débito", 80.0, 1.2, 78.8, "778899", "555"),
    (datetime.date(2025, 3, 13), "Pix", 40.0, 0.4, 39.6, "X9", 999001),
    (datetime.date(2025, 3, 13), "Pix", 10.0, 0.1, 9.9, "", 777),
]
for i, (pago, forma, bruto, taxa, liquido, autorizacao, nsu) in enumerate(linhas):
    r = 4 + i
    folha.write(r, 0, pago, data)
    folha.write(r, 1, pago, data)
    folha.write(r, 2, forma)
    folha.write(r, 3, bruto)
    folha.write(r, 4, taxa)
    folha.write(r, 5, liquido)
    folha.write(r, 6, autorizacao)
    folha.write(r, 7, nsu)
book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "conciliacao.xls"))
