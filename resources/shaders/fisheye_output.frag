// Fisheye dewarping, fragment stage. The virtual camera looks along +z before
// the view rotation; a point of its image plane at distance 1 from the centre
// lies half the field of view (90 / viewScale degrees) off its axis. The
// rotated ray is projected into the unit disc by the lens model (linked from
// its own file) and the texture transformation maps the disc onto the fisheye
// circle of the picture. Rays outside the lens's half sphere stay black.
#ifdef GL_ES
precision highp float;
#endif
uniform sampler2D texture;
uniform highp mat4 textureTransformation;
uniform highp mat4 viewRotation;
uniform highp float viewScale;
varying highp vec2 viewPoint;

vec2 projectDirection(vec3 direction);

void main()
{
    float halfFov = radians(90.0) / max(viewScale, 1.0);
    float offAxis = length(viewPoint) * halfFov;
    vec3 ray = vec3(0.0, 0.0, 1.0);
    if (length(viewPoint) > 0.0)
        ray = vec3(normalize(viewPoint) * sin(offAxis), cos(offAxis));
    vec3 direction = (viewRotation * vec4(ray, 0.0)).xyz;
    vec2 disc = projectDirection(direction);
    if (length(disc) > 1.0) {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec2 st = (textureTransformation * vec4(disc, 0.0, 1.0)).xy;
    gl_FragColor = texture2D(texture, st);
}
