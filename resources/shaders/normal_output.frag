// The picture as it is: t = 0 is its top row.
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D texture;
varying mediump vec4 texc;

void main()
{
    gl_FragColor = texture2D(texture, texc.st);
}
