object Form1: TForm1
  Caption = 'it''s '#65325#65331' '#55357#56832'!'#13#10''''
  Font.Name = #65325#65331' '#65328
end
