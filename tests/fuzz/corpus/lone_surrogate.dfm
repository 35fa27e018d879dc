object Form1: TForm1
  Caption = 'a'#55357'b'
end
