object Form1: TForm1
  Color = 16776960
  Font.Charset = 255
  Font.Height = +12
  Font.Color = -1
end
